#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The built program on Xvfb with the AT-SPI bus (started by D-Bus activation on a session bus of
# its own), driven by atspi_modal_test.py; the program must end with exit code 0.
#
# Usage: atspi_modal_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
on_new_display=$(dirname "$(realpath "$0")")/../support/on_new_display.sh
driver=$(dirname "$(realpath "$0")")/atspi_modal_test.py
work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 XDG_RUNTIME_DIR=$work

# shellcheck disable=SC2016  # expanded by the inner shell
"$on_new_display" dbus-run-session -- bash -c '
  set -u
  timeout 120 "$1" >program.log 2>&1 &
  program=$!
  driven=0
  timeout 120 /usr/bin/python3 "$2" "$program" || driven=$?
  [ "$driven" -eq 0 ] || kill "$program" 2>/dev/null
  status=0
  wait "$program" || status=$?
  [ "$driven" -eq 0 ] || { cat program.log >&2; exit 1; }
  [ "$status" -eq 0 ] || { echo "FAIL: exit code $status" >&2; cat program.log >&2; exit 1; }
' atspi "$program" "$driver"
