#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The keyboard's road, under a window manager (openbox) on the X server in $DISPLAY, as on a
# desktop that gives each new window the focus: no click drives the program. Return in the name
# box binds the file; Return in the entry window's boxes stores each video; Escape closes the
# entry window; in the browse window Return presses nothing until OPEN FILE (Tab, Space) has shown
# NEXT, then pages on; Escape closes it; Alt+Q quits. The file is compared byte for byte with
# records laid out from the format, and the program must end with exit code 0.
#
# Usage: keys_road_test.sh PROGRAM   (run on an X server of its own: on_new_display.sh)
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
# shellcheck source=tests/support/x_user.sh
source "$(dirname "$(realpath "$0")")/../support/x_user.sh"

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work HOME=$work XDG_CONFIG_HOME=$work/.config
openbox >openbox.log 2>&1 &
end_at_exit $!
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until managed || fail "openbox did not start: $(cat openbox.log)"

record "NOSFERATU" "MURNAU" 1 34 0 1922 >expected
record "METROPOLIS" "LANG" 2 33 0 1927 >>expected

# Types the six boxes of the entry window from the title box, with Tab between them.
type_video() {  # TITLE OWNER YEAR HOURS MINUTES SECONDS
  local field
  for field in "$@"; do
    xdotool type --delay 1 -- "$field"
    key Tab
  done
  # Back to the title box: Tab went on past the last box to SUBMIT.
  key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
}

# shellcheck disable=SC2119  # no file-size limit
start_program
window "$main_title" >/dev/null
xdotool type --delay 1 videos.dat  # the name box has the focus
key Return
wait_until test -e videos.dat || fail "Return in the name box bound no file"

key alt+g
window "$entry_title" >/dev/null
type_video "Nosferatu" "Murnau" 1922 1 34 0
key Return
wait_until size_is videos.dat 108 || fail "Return in the title box stored nothing"
type_video "Metropolis" "Lang" 1927 2 33 0
key Tab Tab Tab Tab Tab  # to the seconds box
key KP_Enter
wait_until size_is videos.dat 216 || fail "Enter in the seconds box stored nothing"
key Escape
wait_until hidden "$entry_title" || fail "Escape left the entry window shown"

window "$main_title" >/dev/null
key alt+d
browse=$(window "$browse_title")
key Return  # NEXT is not shown yet: nothing happens, CLOSE (which has the focus) included
sleep 0.5
visible "$browse_title" || fail "Return closed the browse window before NEXT was shown"
key Tab space  # from CLOSE to OPEN FILE, and press it
key Return
shows "$browse" 176 55 "NOSFERATU" "the first title after Return"
key Return  # the focus is in the title box now
shows "$browse" 176 55 "METROPOLIS" "the second title after Return"
shows "$browse" 508 127 "2" "the second record's number"
key Escape
wait_until hidden "$browse_title" || fail "Escape left the browse window shown"

window "$main_title" >/dev/null
key alt+q
program_ends
cmp expected videos.dat || fail "the file differs from the format's records"
echo "by keys alone under a window manager: a file bound, 2 videos stored, paged, both windows" \
  "closed by Escape; exit 0"
