#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# What a window manager reads from the built program's windows on a real X server: each caption
# exactly as designed in WM_NAME and _NET_WM_NAME, nothing appended, and the entry and browse
# windows transient for the main window (WM_TRANSIENT_FOR), so that one keeps them above it.
#
# Usage: x11_window_properties.sh PROGRAM
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
on_new_display=$(dirname "$(realpath "$0")")/../support/on_new_display.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work

# shellcheck disable=SC2016  # expanded by the inner shell
"$on_new_display" bash -c '
  set -euo pipefail
  program=$1
  limit=30
  fail() { echo "FAIL: $*" >&2; cat program.log >&2 || true; exit 1; }
  wait_until() {
    local deadline=$((SECONDS + limit))
    until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.05; done
  }
  hidden() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
  # Waits for the window, gives it the keyboard (no window manager does) and prints its id.
  window() {
    local id
    id=$(timeout "$limit" xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) ||
      fail "no window \"$1\""
    xdotool windowfocus --sync "$id"
    echo "$id"
  }
  property() { xprop -id "$1" -notype "$2"; }  # WINDOW NAME
  captions_are() {  # WINDOW CAPTION
    [ "$(property "$1" WM_NAME)" = "WM_NAME = \"$2\"" ] ||
      fail "WM_NAME: $(property "$1" WM_NAME)"
    [ "$(property "$1" _NET_WM_NAME)" = "_NET_WM_NAME = \"$2\"" ] ||
      fail "_NET_WM_NAME: $(property "$1" _NET_WM_NAME)"
  }
  transient_for() {  # WINDOW MAIN
    local expected
    expected=$(printf "WM_TRANSIENT_FOR: window id # 0x%x" "$2")
    [ "$(property "$1" WM_TRANSIENT_FOR)" = "$expected" ] ||
      fail "WM_TRANSIENT_FOR: $(property "$1" WM_TRANSIENT_FOR), not the main window $2"
  }

  timeout 120 "$program" >program.log 2>&1 &
  driven=$!
  main=$(window "Main Form of Final Death!")
  captions_are "$main" "Main Form of Final Death!"
  property "$main" WM_TRANSIENT_FOR | grep -q "not found" || fail "the main window is transient"

  xdotool mousemove --sync --window "$main" 104 45 click 1  # FileNameEDT
  xdotool type --delay 1 videos.dat
  xdotool key --clearmodifiers alt+s
  wait_until test -e videos.dat || fail "Set File Name made no file"

  # Opens a modal window by its accelerator in the main window, checks it and closes it.
  modal_window() {  # ACCELERATOR CAPTION CLOSE_X CLOSE_Y
    local main modal
    main=$(window "Main Form of Final Death!")
    xdotool key --clearmodifiers "$1"
    modal=$(window "$2")
    captions_are "$modal" "$2"
    transient_for "$modal" "$main"
    xdotool mousemove --sync --window "$modal" "$3" "$4" click 1  # CLOSE
    wait_until hidden "$2" || fail "CLOSE left \"$2\" shown"
  }
  modal_window alt+g "Get the happy, feel - nice data!" 380 108
  modal_window alt+d "Display the super feel - nice data!" 488 192

  main=$(window "Main Form of Final Death!")
  xdotool key --clearmodifiers alt+q
  status=0
  wait "$driven" || status=$?
  [ "$status" -eq 0 ] || fail "exit code $status"
' properties "$program"
echo "captions exact, entry and browse windows transient for the main window"
