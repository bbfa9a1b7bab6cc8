#!/usr/bin/env bash
# Starts the built program on a fresh X server, finds its main window, quits it with Alt+Q, and
# expects exit code 0 with no file created.
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The tests' environment picks the offscreen platform; this one is about a real display.
export QT_QPA_PLATFORM=xcb

# shellcheck disable=SC2016  # expanded by the inner shell
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  program=$1
  (
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Main Form of Final Death!$" | head -n 1)
    [ -n "$window" ] || { echo "no main window" >&2; exit 1; }
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+q
  ) &
  driver=$!
  set +e
  timeout 30 "$program"
  status=$?
  wait "$driver"
  driven=$?
  [ "$driven" -eq 0 ] || { echo "could not drive the window" >&2; exit 1; }
  [ "$status" -eq 0 ] || { echo "exit code $status" >&2; exit 1; }
' smoke "$program"

leftovers=$(ls -A "$work")
[ -z "$leftovers" ] || { echo "files created: $leftovers" >&2; exit 1; }
echo "started, found its main window, quit with 0"
