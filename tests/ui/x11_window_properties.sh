#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# What a window manager reads from the built program's windows on a real X server: each caption
# exactly as designed in WM_NAME and _NET_WM_NAME, nothing appended, and the entry and browse
# windows transient for the main window (WM_TRANSIENT_FOR), so that one keeps them above it.
#
# Usage: x11_window_properties.sh PROGRAM
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
support=$(dirname "$(realpath "$0")")/../support
export QT_QPA_PLATFORM=xcb

# shellcheck disable=SC2016  # expanded by the inner shell
"$support/on_new_display.sh" bash -c '
  set -euo pipefail
  program=$1
  # shellcheck source=tests/support/x_user.sh
  source "$2"
  export XDG_RUNTIME_DIR=$work
  property() { xprop -id "$1" -notype "$2"; }  # WINDOW NAME
  captions_are() {  # WINDOW CAPTION
    [ "$(property "$1" WM_NAME)" = "WM_NAME = \"$2\"" ] ||
      fail "WM_NAME: $(property "$1" WM_NAME)"
    [ "$(property "$1" _NET_WM_NAME)" = "_NET_WM_NAME = \"$2\"" ] ||
      fail "_NET_WM_NAME: $(property "$1" _NET_WM_NAME)"
  }
  transient_for() {  # WINDOW MAIN
    local expected
    expected=$(printf "WM_TRANSIENT_FOR: window id # 0x%x" "$2")
    [ "$(property "$1" WM_TRANSIENT_FOR)" = "$expected" ] ||
      fail "WM_TRANSIENT_FOR: $(property "$1" WM_TRANSIENT_FOR), not the main window $2"
  }

  start_program
  main=$(window "$main_title")
  captions_are "$main" "$main_title"
  property "$main" WM_TRANSIENT_FOR | grep -q "not found" || fail "the main window is transient"

  click "$main" 104 45  # FileNameEDT
  xdotool type --delay 1 videos.dat
  key alt+s
  wait_until test -e videos.dat || fail "Set File Name made no file"

  # Opens a modal window by its accelerator in the main window, checks it and closes it.
  modal_window() {  # ACCELERATOR CAPTION CLOSE_X CLOSE_Y
    local main modal
    main=$(window "$main_title")
    key "$1"
    modal=$(window "$2")
    captions_are "$modal" "$2"
    transient_for "$modal" "$main"
    click "$modal" "$3" "$4"  # CLOSE
    wait_until hidden "$2" || fail "CLOSE left \"$2\" shown"
  }
  modal_window alt+g "$entry_title" 380 108
  modal_window alt+d "$browse_title" 488 192

  window "$main_title" >/dev/null
  key alt+q
  program_ends
' properties "$program" "$support/x_user.sh"
echo "captions exact, entry and browse windows transient for the main window"
