#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# A new user's whole road, on a real X server with no window manager, driven only through that
# server as a person drives it: clicks at the controls' places, typing, Alt+letter accelerators.
# What the windows show is read back the way a user can take it away, through the clipboard
# (Ctrl+A, Ctrl+C in an edit); the record file is compared byte for byte with records laid out
# here from the format alone.
#
# Run one binds a new file, stores three videos, counts them, pages the browse window to its end
# and quits with Alt+Q. Run two binds the same file by clicks, finds the three, adds a fourth,
# counts four and quits with a click on "Quit". Run three, at a file-size limit, fails to store
# one (as on a full disk) and goes on. All runs must end with exit code 0.
#
# Usage: road_test.sh PROGRAM
set -euo pipefail
export LC_ALL=C
program=$(realpath "$1")
# shellcheck source=tests/support/x_user.sh
source "$(dirname "$(realpath "$0")")/../support/x_user.sh"

# What the file must hold once each video is stored, as stored (upper case, cut, clamped).
record "STAR WARS" "ALICE SMITH" 2 1 9 1977 >expected
# Typed "The Good, the Bad and the Ugly (Extended Cut)" and 24:30:60: the first 38 bytes in
# capitals; the hour and the second above their range become 0, the minute stays.
long_title="THE GOOD, THE BAD AND THE UGLY (EXTEND"
record "$long_title" "BOB O'NEILL" 0 30 0 1966 >>expected
record "ALIEN" "CAROL" 1 57 0 1979 >>expected
record "BLADE RUNNER" "DAVE" 1 57 12 -1982 >expected4
cat expected expected4 >expected-after-two-runs

# --- The display.

# Xvfb writes its display number to the pipe once it accepts clients; it never resets, so no
# client is refused while another one leaves.
mkfifo display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>display 2>xvfb.log &
end_at_exit $!
read -r number <display || true
[ -n "${number:-}" ] || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=:$number
# The tests' environment may pick the offscreen platform; this test is about a real display.
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work

# Binds a file name in the main window and presses "Set File Name", by its accelerator or by a
# click. The accelerator clicks a moment later, so its press is over only once the new file is
# there; a click is over before the next input is taken, as that input waits in line behind it.
bind_file() {  # MAIN NAME alt+s|click
  type_into "$1" 104 45 "$2"  # FileNameEDT
  if [ "$3" = alt+s ]; then
    key alt+s
    wait_until test -e "$2" || fail "Set File Name made no file"
  else
    click "$1" 275 48  # FileNameBTN
  fi
}

# Fills the six boxes of the entry window and presses SUBMIT.
submit() {  # ENTRY TITLE OWNER YEAR HOURS MINUTES SECONDS
  type_into "$1" 76 50 "$2"   # titleEdit
  type_into "$1" 76 106 "$3"  # ownerEdit
  type_into "$1" 76 162 "$4"  # yearEdit
  type_into "$1" 172 50 "$5"  # hourEdit
  type_into "$1" 236 50 "$6"  # minuteEdit
  type_into "$1" 300 50 "$7"  # secondEdit
  click "$1" 197 164          # SUBMIT
}

# Stores one video from the entry window with SUBMIT, and waits for the file to grow to SIZE.
store() {  # ENTRY TITLE OWNER YEAR HOURS MINUTES SECONDS SIZE
  submit "$@"
  wait_until size_is videos.dat "$8" || fail "SUBMIT did not store '$2' ($(stat -c %s videos.dat) bytes)"
}

count_shows() {  # ENTRY N
  click "$1" 285 164  # COUNT
  shows "$1" 304 106 "$2" "the video count"
}

# --- Run one: a new file, three videos, the count, the browse window to its end, Alt+Q.

start_program
main=$(window "$main_title")
bind_file "$main" videos.dat alt+s
size_is videos.dat 0 || fail "a new file must start empty"

key alt+g
entry=$(window "$entry_title")
store "$entry" "Star Wars" "Alice Smith" 1977 2 1 9 108
store "$entry" "The Good, the Bad and the Ugly (Extended Cut)" "Bob O'Neill" 1966 24 30 60 216
store "$entry" "Alien" "Carol" 1979 1 57 0 324
count_shows "$entry" 3
click "$entry" 380 108  # CLOSE
wait_until hidden "$entry_title" || fail "CLOSE left the entry window shown"

main=$(window "$main_title")
key alt+d
browse=$(window "$browse_title")
click "$browse" 213 204  # OPEN FILE
click "$browse" 301 204  # NEXT
shows "$browse" 176 55 "STAR WARS" "the first title"
shows "$browse" 508 127 "1" "the first record's number"
click "$browse" 301 204
shows "$browse" 176 55 "$long_title" "the long title"
shows "$browse" 380 56 "0" "the clamped hours"
shows "$browse" 444 56 "30" "the minutes"
shows "$browse" 508 127 "2" "the second record's number"
click "$browse" 301 204
shows "$browse" 176 127 "CAROL" "the third owner"
shows "$browse" 64 199 "1979" "the third year"
click "$browse" 301 204  # past the last record: the end message, and END for the number
shows "$browse" 508 127 "END" "the record number at the end"
shows "$browse" 176 55 "ALIEN" "the title at the end"
click "$browse" 488 192  # CLOSE
wait_until hidden "$browse_title" || fail "CLOSE left the browse window shown"

main=$(window "$main_title")
key alt+q
program_ends
cmp expected videos.dat || fail "the file after run one differs from the format's records"

# --- Run two: the same file reads back; one more video, four counted; Quit by a click.

start_program
main=$(window "$main_title")
bind_file "$main" videos.dat click
size_is videos.dat 324 || fail "binding an existing file changed it"
key alt+g
entry=$(window "$entry_title")
count_shows "$entry" 3
store "$entry" "Blade Runner" "Dave" -1982 1 57 12 432
count_shows "$entry" 4
click "$entry" 380 108  # CLOSE
wait_until hidden "$entry_title" || fail "CLOSE left the entry window shown"
main=$(window "$main_title")
click "$main" 295 92  # Quit
program_ends
cmp expected-after-two-runs videos.dat || fail "the file after run two differs from the format's records"

# --- Run three: 256 records, 27 KiB, at a file-size limit of 27 KiB, so that the next write
# starts at the limit and would raise SIGXFSZ. SUBMIT fails and keeps what was typed; the program
# goes on, counts, and quits with 0.

for _ in $(seq 63); do cat expected-after-two-runs; done >>videos.dat
cp videos.dat expected-under-limit
size_is videos.dat 27648 || fail "test error: the file at the limit is not 27,648 bytes"
start_program 27
main=$(window "$main_title")
bind_file "$main" videos.dat click
key alt+g
entry=$(window "$entry_title")
submit "$entry" "Heat" "Mann" 1995 2 50 0
shows "$entry" 76 50 "Heat" "the title after SUBMIT failed"  # kept: nothing was stored
count_shows "$entry" 256
click "$entry" 380 108  # CLOSE
wait_until hidden "$entry_title" || fail "CLOSE left the entry window shown"
main=$(window "$main_title")
key alt+q
program_ends
cmp expected-under-limit videos.dat || fail "the file under the limit changed"

echo "three runs: 3 videos stored, counted and paged to the end; 1 more added, 4 counted;" \
  "1 refused by a file-size limit; exit 0"
