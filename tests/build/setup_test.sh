#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# scripts/setup on a machine without apt-get: it names the packages to install by hand on
# standard error, installs nothing and exits non-zero. The machine is made by a PATH holding only
# what the script runs besides apt-get, and a dpkg-query that knows no package.
#
# Usage: setup_test.sh SOURCE_DIR
set -euo pipefail
setup=$(realpath "$1/scripts/setup")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in bash env id sudo; do
  found=$(command -v "$tool" || true)
  [ -z "$found" ] || ln -s "$found" "$work/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"

status=0
PATH=$work/bin "$setup" >"$work/out" 2>"$work/err" || status=$?
fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  out: /' "$work/out" >&2
  sed 's/^/  err: /' "$work/err" >&2
  exit 1
}
[ "$status" -ne 0 ] || fail "exit code 0"
grep -q "apt-get" "$work/err" || fail "no word of apt-get"
for package in qt6-base-dev libgtest-dev cmake; do
  grep -qw -- "$package" "$work/err" || fail "$package is not named"
done
! grep -q "Installing" "$work/out" || fail "it set out to install"
! grep -q "command not found" "$work/err" || fail "it ran something that is not there"
echo "ok   without apt-get: exit code $status, the packages named"
