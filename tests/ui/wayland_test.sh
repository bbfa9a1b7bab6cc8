#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# The windows on a Wayland compositor (weston, headless), as the compositor hears them: the
# client's requests come from libwayland's own log (WAYLAND_DEBUG=client).
# - The program's main window asks for its designed caption, nothing appended, and names its
#   desktop entry as its app id.
# - The layer's modal-form tests pass on Wayland, and a modal form's toplevel asks to be a child
#   of its opener's (xdg_toplevel.set_parent), so that the compositor keeps it above.
#
# Usage: wayland_test.sh PROGRAM DESKTOP_ENTRY FORMS_TEST
set -euo pipefail
program=$(realpath "$1")
desktop_id=$(basename "$2" .desktop)
forms_test=$(realpath "$3")
support=$(dirname "$(realpath "$0")")/../support
# shellcheck source=tests/support/run_folder.sh
source "$support/run_folder.sh"
# shellcheck source=tests/support/wait_until.sh
source "$support/wait_until.sh"

fail() {
  echo "FAIL: $*" >&2
  for log in weston.log program.log forms.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

export XDG_RUNTIME_DIR=$work
weston --no-config --backend=headless-backend.so --socket=wayland-vr --idle-time=0 \
  >weston.log 2>&1 &
end_at_exit $!
wait_until test -S wayland-vr || fail "weston did not start"
export WAYLAND_DISPLAY=wayland-vr QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
# The headless compositor has no seat; Qt 6.4's Wayland text input then crashes as soon as an
# edit draws its cursor. No input method is needed here.
export QT_IM_MODULE=none
# Under AddressSanitizer: Qt's Wayland plugin and libwayland leave allocations to the process's
# end, and the plugin is unloaded by then; leaks are the offscreen runs' business.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# --- The program's main window.
"$program" >program.log 2>&1 &
driven=$!
wait_until grep -q 'xdg_toplevel@[0-9]*\.set_app_id' program.log || fail "no main window came up"
titles=$(grep -o 'xdg_toplevel@[0-9]*\.set_title(.*)' program.log | sed 's/^[^.]*\.//' | sort -u)
[ "$titles" = 'set_title("Main Form of Final Death!")' ] || fail "the main window asks for: $titles"
grep -q "set_app_id(\"$desktop_id\")" program.log || fail "app id is not $desktop_id"
kill "$driven"
wait "$driven" 2>/dev/null || true
driven=

# --- Modal forms.
timeout 120 "$forms_test" --gtest_filter='ShowModal.*' >forms.log 2>&1 || fail "the modal tests fail"
grep -q '^\[  PASSED  \] 2 tests' forms.log || fail "not both modal tests ran"
# The first toplevel is the opener; the modal form's asks to be its child.
toplevels=$(grep -o 'get_toplevel(new id xdg_toplevel@[0-9]*)' forms.log | grep -o '@[0-9]*')
opener=$(head -n 1 <<<"$toplevels")
modal=$(sed -n 2p <<<"$toplevels")
[ -n "$modal" ] || fail "the modal form never mapped"
grep -q "xdg_toplevel$modal\.set_parent(xdg_toplevel$opener)" forms.log ||
  fail "the modal form is not a child of its opener: $(grep -o 'xdg_toplevel@[0-9]*\.set_parent(.*)' forms.log || echo 'no set_parent')"
echo "caption exact, app id $desktop_id, modal forms children of their opener on Wayland"
