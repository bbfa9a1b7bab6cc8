# shellcheck shell=bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# A test's run in a folder of its own (sourced): $work, private to the user, becomes the current
# folder. On the way out the program being driven ($driven, emptied once it has been awaited)
# and every process handed to end_at_exit are ended, and the folder is removed.
work=$(mktemp -d)
driven=
run_folder_processes=()
end_at_exit() { run_folder_processes+=("$@"); }  # PROCESS_ID...
run_folder_end() {
  local process
  for process in $driven "${run_folder_processes[@]}"; do
    kill "$process" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap run_folder_end EXIT
cd "$work" || exit 1
