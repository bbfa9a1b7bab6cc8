#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# Starts the built program on a fresh X server as a desktop starts it, finds its main window,
# quits it with Alt+Q, and expects exit code 0 with no file created. On the way:
# - its window's class (WM_CLASS, read with xprop) is the one the desktop entry names in
#   StartupWMClass, so that a dock ties the window to the entry and its icon; the program is
#   started by another name, so the class cannot come from the file name;
# - it carries its icon (_NET_WM_ICON) at the sizes a dock and a title bar ask for;
# - Qt's own options are taken, not refused: -platform wins over a QT_QPA_PLATFORM that names
#   another platform (else no window would appear on the server), and -style is accepted.
#
# Usage: xvfb_smoke.sh PROGRAM DESKTOP_ENTRY
set -euo pipefail
program=$(realpath "$1")
on_new_display=$(dirname "$(realpath "$0")")/../support/on_new_display.sh
entry=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's folder, for the files it must not create; its name and its output lie outside.
mkdir "$work/run" "$work/bin"
cd "$work/run"

expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$expected" ] || { echo "$entry names no StartupWMClass" >&2; exit 1; }
ln -s "$program" "$work/bin/started-by-another-name"
export QT_QPA_PLATFORM=offscreen

# shellcheck disable=SC2016  # expanded by the inner shell
"$on_new_display" bash -c '
  set -u
  expected=$1 bin=$2 log=$3
  (
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Main Form of Final Death!$" | head -n 1)
    [ -n "$window" ] || { echo "no main window" >&2; exit 1; }
    # WM_CLASS(STRING) = "instance", "class"
    class=$(xprop -id "$window" WM_CLASS | sed -n "s/^WM_CLASS(STRING) = \"[^\"]*\", \"\(.*\)\"$/\1/p")
    icons=$(xprop -id "$window" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | sort | tr "\n" " ")
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+q
    [ "$class" = "$expected" ] || { echo "window class \"$class\", the entry names \"$expected\"" >&2; exit 1; }
    for size in 16 32 64 128; do
      grep -qF "Icon ($size x $size)" <<<"$icons" || { echo "no $size px icon, only: $icons" >&2; exit 1; }
    done
  ) &
  driver=$!
  set +e
  timeout 30 "$bin/started-by-another-name" -platform xcb -style Fusion 2>"$log"
  status=$?
  wait "$driver" || { echo "could not drive the window" >&2; cat "$log" >&2; exit 1; }
  [ "$status" -eq 0 ] || { echo "exit code $status" >&2; cat "$log" >&2; exit 1; }
' smoke "$expected" "$work/bin" "$work/program.log"

leftovers=$(ls -A "$work/run")
[ -z "$leftovers" ] || { echo "files created: $leftovers" >&2; exit 1; }
echo "started, its window of class \"$expected\" as the desktop entry says, quit with 0"
