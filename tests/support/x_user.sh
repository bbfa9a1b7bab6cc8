# shellcheck shell=bash disable=SC2034  # the titles are for the callers
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# A user at a real X server, for the tests that drive the built program there (sourced): the
# program started and its end awaited, windows found by their captions, clicks, typing and keys
# through the server, what an edit shows read back through the clipboard, and record files laid
# out from the format alone, in a folder of its own (run_folder.sh). The caller sets `program`.

fail() {
  echo "FAIL: $*" >&2
  if [ -s program.log ]; then
    echo "--- the program's output:" >&2
    cat program.log >&2
  fi
  exit 1
}

# shellcheck source=tests/support/run_folder.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_folder.sh"
# shellcheck source=tests/support/wait_until.sh
source "$(dirname "${BASH_SOURCE[0]}")/wait_until.sh"

# --- The record file, from the format: 108-byte records, no header. A title has at most 38
# bytes in a 40-byte field, an owner at most 49 in 52, zero-filled; then hours, minutes, seconds
# and year as 32-bit little-endian two's-complement integers.

text_field() {  # TEXT MAX WIDTH
  [ ${#1} -le "$2" ] || fail "test error: '$1' is longer than $2 bytes"
  printf '%s' "$1"
  head -c $(($3 - ${#1})) /dev/zero
}

int32() {
  local v=$(($1 & 0xFFFFFFFF))
  # shellcheck disable=SC2059  # the format is the four bytes as escapes
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) \
    $((v >> 16 & 255)) $((v >> 24 & 255)))"
}

record() {  # TITLE OWNER HOURS MINUTES SECONDS YEAR
  text_field "$1" 38 40
  text_field "$2" 49 52
  int32 "$3"
  int32 "$4"
  int32 "$5"
  int32 "$6"
}

main_title="Main Form of Final Death!"
entry_title="Get the happy, feel - nice data!"
browse_title="Display the super feel - nice data!"

visible() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
hidden() { ! visible "$1"; }

# Waits for the window to be mapped, gives it the keyboard (where there is no window manager to
# do that) and prints its id.
window() {
  local id
  id=$(timeout "$limit" xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) ||
    fail "no window \"$1\""
  xdotool windowfocus --sync "$id"
  echo "$id"
}

# A click at a point of a window's client area; the callers' points are the controls' centres.
click() {  # WINDOW X Y
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

# Clicks into an edit and types there.
type_into() {  # WINDOW X Y TEXT
  click "$1" "$2" "$3"
  xdotool type --delay 1 -- "$4"
}

key() { xdotool key --clearmodifiers "$@"; }

clipboard_is() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

# Copies an edit's whole text and expects it to read TEXT. Each check should expect something
# other than the one before, so that a copy not made yet cannot pass for this one.
shows() {  # WINDOW X Y TEXT WHAT
  click "$1" "$2" "$3"
  key ctrl+a ctrl+c
  wait_until clipboard_is "$4" ||
    fail "$5 reads '$(timeout 5 xclip -o -selection clipboard 2>/dev/null)', not '$4'"
}

size_is() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }

# Starts the program in the background as $driven, its output in program.log.
start_program() {  # [FILE-SIZE LIMIT IN KiB]
  # shellcheck disable=SC2154  # the caller sets it
  if [ $# -gt 0 ]; then
    (ulimit -f "$1" && exec timeout 120 "$program") >program.log 2>&1 &
  else
    timeout 120 "$program" >program.log 2>&1 &
  fi
  driven=$!
}

# Waits for the program to end and expects exit code 0.
program_ends() {
  local status=0
  wait "$driven" || status=$?
  driven=
  [ "$status" -eq 0 ] || fail "the program ended with exit code $status"
  hidden "$main_title" || fail "the main window is still shown"
}

