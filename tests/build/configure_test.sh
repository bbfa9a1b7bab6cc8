#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# A configure with the tests off needs nothing of theirs, and one with the benchmarks off
# nothing of theirs: their packages are made unfindable (CMake stops on a REQUIRED package it
# may not find), and each configure, into a fresh folder, must still succeed. The benchmark's
# xcb comes through pkg-config, which Qt's own CMake files use too, so there the log must show
# that xcb was not looked for. The `programs` preset (the README's run command) configures the
# same way, with both packages unfindable, and its build holds no test, fuzzer or benchmark.
#
# Usage: configure_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

configure() {  # NAME UNWANTED_LOG_LINE OPTIONS...
  local name=$1 unwanted=$2
  shift 2
  if ! cmake -S "$source_dir" -B "$work/$name" "$@" >"$work/$name.log" 2>&1; then
    echo "FAIL $name:" >&2
    cat "$work/$name.log" >&2
    return 1
  elif grep -qF "$unwanted" "$work/$name.log"; then
    echo "FAIL $name: the configure still did: $unwanted" >&2
    return 1
  fi
  echo "ok   $name"
}

status=0
configure without-tests "Found GTest" -DVR_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON || status=1
configure without-benchmarks "Checking for module 'xcb'" -DVR_BUILD_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON || status=1
# The `programs` preset, into a folder of its own.
if configure programs "Found GTest" --preset programs -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON; then
  targets=$(cmake --build "$work/programs" --target help)
  for program in video-records video-records-cli; do
    grep -qw -- "$program" <<<"$targets" || { echo "FAIL programs: no $program" >&2; status=1; }
  done
  unwanted=$(grep -Eo '[a-z_]*(_test|_tests|_fuzzer|_bench)\b' <<<"$targets" |
    sort -u | tr '\n' ' ' || true)
  [ -z "$unwanted" ] || { echo "FAIL programs: it builds $unwanted" >&2; status=1; }
fi
exit "$status"
