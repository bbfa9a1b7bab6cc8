# shellcheck shell=bash
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# Waits on a condition, never on a time (sourced): every wait is bounded by $limit seconds.

limit=30

# Runs the command until it succeeds; fails after the limit.
wait_until() {
  local deadline=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
