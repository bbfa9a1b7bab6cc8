#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# A blind user's road with the real Orca screen reader (orca_road.py), on its own X server,
# D-Bus session and window manager, with Orca's HOME and XDG folders in a temporary folder.
#
# Usage: orca_road.sh PROGRAM [ROAD]   (ORCA_ROAD_LOG=FILE keeps Orca's whole debug log there)
# ROAD is the road's script beside this one, orca_road.py (the windows') by default.
set -euo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
road=${2:-orca_road.py}
work=$(mktemp -d)
keep() {
  [ -z "${ORCA_ROAD_LOG:-}" ] || cp "$work/orca.log" "$ORCA_ROAD_LOG" 2>/dev/null || true
  rm -rf "$work"
}
trap keep EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export SPEECHD_CMD=/bin/false  # no speech server: Orca still logs what it would say
timeout 300 "$here/../support/on_new_display.sh" -s "-screen 0 1280x1024x24" \
  dbus-run-session -- /usr/bin/python3 "$here/$road" "$program" "$work" 2>"$work/stderr" ||
  { status=$?; tail -20 "$work/stderr" >&2; exit "$status"; }
