#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The program's command line: --help and --version answer on standard output with exit code 0
# and need no display; anything the program does not know is an error on standard error with
# exit code 2, before a window opens, with a display or without. A run that opened its window
# instead would hang until the timeout, and so fail.
#
# Usage: command_line_test.sh PROGRAM VERSION
set -uo pipefail
program=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# shellcheck source=../support/judge_run.sh
. "$(dirname "$0")/../support/judge_run.sh"

# run NAME EXPECTED_STATUS STDOUT_PATTERN STDERR_PATTERN ARGS...; an empty pattern means empty.
run() {
  local name=$1 expected=$2 out_pattern=$3 err_pattern=$4
  shift 4
  local status=0
  timeout 20 "$program" "$@" >out 2>err || status=$?
  judge "$name" "$status" "$expected" "$out_pattern" "$err_pattern"
}

# Help and version with no display at all, and no platform named.
(
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  run "help" 0 '^Usage: .*video-records \[options\]$' '' --help
  run "help, short" 0 '-v, --version' '' -h
  run "version" 0 "^video-records $version\$" '' --version
  run "version, short" 0 "^video-records $version\$" '' -v
  run "help beside a Qt option" 0 '^Usage: ' '' -platform xcb --help
  run "version beside a Qt option" 0 "^video-records $version\$" '' -style Fusion -v
  exit "$failures"
) || failures=$?

# What is refused: the platform is there, so that only the command line can stop the window.
export QT_QPA_PLATFORM=offscreen
run "unknown long option" 2 '' "^video-records: Unknown option 'bogus'\.$" --bogus
run "unknown short option" 2 '' "Unknown option 'x'" -x
run "letters run together" 2 '' "Unknown option 'hv'" -hv
run "an argument" 2 '' "^video-records: Unexpected argument 'videos\.dat'\.$" videos.dat
run "unknown option after Qt's" 2 '' "Unknown option 'bogus'" -style Fusion --bogus
run "help with Qt's options" 0 '-platform <platformName' '' --help-all

# Without a display the same lines get the same refusal, never Qt's abort for want of a display,
# also beside Qt's own options (the platform's, taken out before it fails, and the widgets').
for line in "--bogus" "videos.dat" "-x" "-style Fusion --bogus" "-platform xcb -reverse videos.dat"; do
  read -ra args <<<"$line"
  read -ra on_display <<<"${line/-platform xcb/-platform offscreen}"
  timeout 20 "$program" "${on_display[@]}" >/dev/null 2>err || true
  grep -v '^QStandardPaths: ' err >with-display || true
  status=0
  (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; timeout 20 "$program" "${args[@]}") \
    >out 2>err || status=$?
  if [ "$status" -eq 2 ] && [ ! -s out ] && cmp -s err with-display; then
    echo "ok   no display: $line"
  else
    echo "FAIL no display: $line: exit code $status, expected 2 and the refusal as with a display:" >&2
    sed 's/^/  expected: /' with-display >&2
    sed 's/^/  err: /' err >&2
    failures=$((failures + 1))
  fi
done
rm -f with-display

# Without a display a right command line says so in one line, naming both variables, and exits
# 1, never by Qt's abort: with no display named, with one that no server answers, with the
# platform named; a platform that needs no display still starts (and runs until the timeout).
no_display() {  # NAME EXPECTED_STATUS ENVIRONMENT ARGS...
  local name=$1 expected=$2 environment=$3 status=0
  shift 3
  # shellcheck disable=SC2086  # the environment is separate words
  (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    env XDG_RUNTIME_DIR="$work" $environment timeout 5 "$program" "$@") >out 2>err || status=$?
  grep -v '^QStandardPaths: ' err >err.own || true
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL no display, $name: exit code $status, expected $expected" >&2
  elif [ "$expected" -eq 1 ] && { [ -s out ] || [ "$(wc -l <err.own)" -ne 1 ] ||
    ! grep -q 'needs a graphical session.*DISPLAY.*WAYLAND_DISPLAY' err.own; }; then
    echo "FAIL no display, $name: not one line naming DISPLAY and WAYLAND_DISPLAY" >&2
  else
    echo "ok   no display, $name"
    return
  fi
  sed 's/^/  out: /' out >&2
  sed 's/^/  err: /' err >&2
  failures=$((failures + 1))
}
no_display "none named" 1 ""
no_display "the X11 platform named" 1 "" -platform xcb -style Fusion
no_display "the Wayland platform named" 1 "" -platform wayland
no_display "by QT_QPA_PLATFORM" 1 "QT_QPA_PLATFORM=wayland;xcb"
no_display "a DISPLAY no server answers" 1 "DISPLAY=:31999"
no_display "a WAYLAND_DISPLAY no compositor answers" 1 "WAYLAND_DISPLAY=nowhere" -platform wayland
no_display "offscreen starts" 124 "" -platform offscreen
no_display "offscreen by QT_QPA_PLATFORM starts" 124 "QT_QPA_PLATFORM=offscreen"

# The version goes nowhere: that is a failure, not a silent success.
status=0
"$program" --version >/dev/full 2>/dev/null || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL version to a full disk: exit code 0" >&2
  failures=$((failures + 1))
else
  echo "ok   version to a full disk"
fi

leftovers=$(ls -A | grep -v -x -e out -e err -e err.own || true)
[ -z "$leftovers" ] || { echo "FAIL files created: $leftovers" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
