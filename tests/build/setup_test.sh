#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# scripts/setup on a machine where no package is installed yet (a dpkg-query that knows none):
# - without apt-get it names the packages to install by hand on standard error, installs nothing
#   and exits non-zero;
# - for running it names what the build needs and nothing that only the tests, the fuzzers, the
#   benchmarks or the package need; --package adds the package's tools; --tests adds the rest;
# - --dry-run, with apt-get there, names them and runs neither apt-get nor sudo;
# - an option it does not know is refused with exit code 2.
# The machine is made by a PATH holding only what the script runs, and stand-ins that note
# being run.
#
# Usage: setup_test.sh SOURCE_DIR
set -euo pipefail
setup=$(realpath "$1/scripts/setup")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/apt"
for tool in bash env id printf; do
  found=$(command -v "$tool" || true)
  [ -z "$found" ] || ln -s "$found" "$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
# apt-get and sudo, for the runs that have them: they only note that they ran.
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\n' "$tool" "$work" >"$work/apt/$tool"
done
chmod +x "$work/bin/dpkg-query" "$work/apt/apt-get" "$work/apt/sudo"

status=0
name=
fail() {
  echo "FAIL $name: $*" >&2
  sed 's/^/  out: /' "$work/out" >&2
  sed 's/^/  err: /' "$work/err" >&2
  exit 1
}
run() {  # NAME PATH OPTIONS...
  name=$1
  local path=$2
  shift 2
  status=0
  PATH=$path "$setup" "$@" >"$work/out" 2>"$work/err" || status=$?
  ! grep -q "command not found" "$work/err" || fail "it ran something that is not there"
}
names() {  # FILE PACKAGE...: each package is named in the file
  local file=$1
  shift
  local one
  for one in "$@"; do grep -qw -- "$one" "$file" || fail "$one is not named"; done
}
names_none() {  # FILE PACKAGE...
  local file=$1
  shift
  local one
  for one in "$@"; do ! grep -qw -- "$one" "$file" || fail "$one is named"; done
}

# Packages that stand for each part: the build, the package's tools, the tests and the rest.
build=(g++ cmake qt6-base-dev libcli11-dev libicu-dev)
package=(dpkg-dev file)
tests=(libgtest-dev xvfb weston orca openbox clang lintian reuse libbenchmark-dev)

run "without apt-get" "$work/bin"
[ "$status" -ne 0 ] || fail "exit code 0"
grep -q "apt-get" "$work/err" || fail "no word of apt-get"
names "$work/err" "${build[@]}"
names_none "$work/err" "${package[@]}" "${tests[@]}"
! grep -q "Installing" "$work/out" || fail "it set out to install"
echo "ok   $name: exit code $status, the build's packages named, no test's"

run "without apt-get, --package" "$work/bin" --package
names "$work/err" "${build[@]}" "${package[@]}"
names_none "$work/err" "${tests[@]}"
echo "ok   $name: the package's tools added"

run "without apt-get, --tests" "$work/bin" --tests
names "$work/err" "${build[@]}" "${package[@]}" "${tests[@]}"
echo "ok   $name: everything named"

for choice in "" --tests; do
  # shellcheck disable=SC2086  # no choice is no argument
  run "--dry-run ${choice:-(running)}" "$work/apt:$work/bin" --dry-run $choice
  [ "$status" -eq 0 ] || fail "exit code $status"
  [ ! -e "$work/ran" ] || fail "it ran $(cat "$work/ran")"
  grep -q "^Would install: " "$work/out" || fail "it did not say what it would install"
  names "$work/out" "${build[@]}"
  if [ -n "$choice" ]; then names "$work/out" "${tests[@]}"; else names_none "$work/out" "${tests[@]}"; fi
  echo "ok   $name: named, nothing run"
done

run "an unknown option" "$work/apt:$work/bin" --test
[ "$status" -eq 2 ] || fail "exit code $status, expected 2"
[ ! -e "$work/ran" ] || fail "it ran $(cat "$work/ran")"
grep -q "unknown option '--test'" "$work/err" || fail "the option is not named"
echo "ok   $name: refused"
