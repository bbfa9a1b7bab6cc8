# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# For the command-line tests, sourced: judge NAME STATUS EXPECTED OUT_PATTERN ERR_PATTERN judges a
# run that left its standard output in `out` and its standard error in `err`: its exit status,
# and each output against an extended regular expression (an empty pattern: that output must be
# empty; Qt's notes of a runtime folder it makes up are not the program's). Says "ok" or what
# failed, with both outputs, and counts a failure in $failures. Sets $why to the failure.
judge() {
  local name=$1 status=$2 expected=$3 out_pattern=$4 err_pattern=$5
  grep -v '^QStandardPaths: ' err >err.own || true
  why=
  [ "$status" -eq "$expected" ] || why="exit code $status, expected $expected"
  if [ -z "$why" ]; then
    if [ -z "$out_pattern" ]; then [ ! -s out ] || why="unexpected standard output"
    else grep -Eq -- "$out_pattern" out || why="standard output lacks /$out_pattern/"; fi
  fi
  if [ -z "$why" ] && [ "$err_pattern" != "*" ]; then
    if [ -z "$err_pattern" ]; then [ ! -s err.own ] || why="unexpected standard error"
    else grep -Eq -- "$err_pattern" err.own || why="standard error lacks /$err_pattern/"; fi
  fi
  if [ -n "$why" ]; then
    echo "FAIL $name: $why" >&2
    sed 's/^/  out: /' out >&2
    sed 's/^/  err: /' err >&2
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
