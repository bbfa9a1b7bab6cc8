#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The catalogue's command line without a display: --help and --version answer on standard output
# with exit code 0; a line it does not know is refused with exit code 2, as with a display; a
# right line says in one line that it needs a display, naming DISPLAY and WAYLAND_DISPLAY, and
# exits 1, never by Qt's abort. A platform that needs no display starts (and runs until the
# timeout).
#
# Usage: command_line_test.sh PROGRAM VERSION
set -uo pipefail
version=$2
program=$(realpath "$1")
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: >videos.dat

# shellcheck source=../support/judge_run.sh
. "$(dirname "$0")/../support/judge_run.sh"

# run NAME EXPECTED_STATUS STDOUT_PATTERN STDERR_PATTERN ENVIRONMENT ARGS...; an empty pattern
# means empty output, "*" any; the environment starts with no display and no platform named. A
# refusal or the want of a display is ${lines:-1} line(s).
run() {
  local name=$1 expected=$2 out_pattern=$3 err_pattern=$4 environment=$5 status=0
  shift 5
  # shellcheck disable=SC2086  # the environment is separate words
  (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    env XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work" $environment timeout 5 "$program" "$@") \
    >out 2>err || status=$?
  judge "$name" "$status" "$expected" "$out_pattern" "$err_pattern"
  if [ -z "$why" ] && [ -n "$err_pattern" ] && [ "$err_pattern" != "*" ] &&
    [ "$(wc -l <err.own)" -ne "${lines:-1}" ]; then
    echo "FAIL $name: not ${lines:-1} line(s) on standard error" >&2
    sed 's/^/  err: /' err >&2
    failures=$((failures + 1))
  fi
}

needs='^video-records-catalogue: needs a graphical session.*DISPLAY.*WAYLAND_DISPLAY'
run "help" 0 '^Usage: .*video-records-catalogue \[options\] \[FILE\]$' '' "" --help
run "version" 0 "^video-records-catalogue $version\$" '' "" --version
run "help beside a Qt option" 0 '^Usage: ' '' "" -platform xcb -h
run "no display named" 1 '' "$needs" "" videos.dat
run "no file and no display" 1 '' "$needs" ""
run "the X11 platform named" 1 '' "$needs" "" -platform xcb -style Fusion videos.dat
run "by QT_QPA_PLATFORM" 1 '' "$needs" "QT_QPA_PLATFORM=wayland;xcb" videos.dat
run "a DISPLAY no server answers" 1 '' "$needs" "DISPLAY=:31999" videos.dat
lines=2 run "an unknown option" 2 '' "^video-records-catalogue: Unknown option 'bogus'\.$" "" --bogus
lines=2 run "two files" 2 '' "one FILE at most" "" a.dat b.dat
lines=2 run "two files, offscreen" 2 '' "one FILE at most" "QT_QPA_PLATFORM=offscreen" a.dat b.dat
run "offscreen starts" 124 '' '*' "" -platform offscreen videos.dat
[ "$failures" -eq 0 ]
