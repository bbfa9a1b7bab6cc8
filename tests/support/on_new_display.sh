#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# Runs a command on an X server of its own. Xvfb picks a free display number itself and reports
# it once it accepts clients (-displayfd), so tests started at the same moment never land on one
# number, as they can with xvfb-run -a, which guesses a free number before its server starts. The
# server never resets: by default it does whenever its last client leaves, and a client that
# connects meanwhile (the program, just as the accessibility bus lets go of the display) is
# refused.
#
# Usage: on_new_display.sh [-s "SERVER OPTIONS"] COMMAND [ARGUMENT...]
set -euo pipefail
options="-screen 0 1024x768x24"
if [ "${1:-}" = -s ]; then
  options=$2
  shift 2
fi
xvfb=
here=$(mktemp -d)
trap '[ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }; rm -rf "$here"' EXIT
mkfifo "$here/display"
# shellcheck disable=SC2086  # the options are separate words
Xvfb -displayfd 3 -nolisten tcp -noreset $options 3>"$here/display" 2>"$here/log" &
xvfb=$!
read -r number <"$here/display" || true
[ -n "${number:-}" ] || { echo "Xvfb did not start: $(cat "$here/log")" >&2; exit 1; }
export DISPLAY=:$number
"$@"
