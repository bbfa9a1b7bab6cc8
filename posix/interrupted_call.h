// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The one retry of a system call that a signal interrupted: a caught signal (the companion's
// stop signals, among others) may end a call with EINTR, which is no failure of the call.
#pragma once

#include <cerrno>

// Calls `call` (a system call that fails with -1 and errno) again for as long as it fails with
// EINTR, and returns its first other result, errno as the call left it. A wait that a stop must
// break is not run through this: it looks for the stop between its tries instead.
template <typename Call>
auto retryInterrupted(Call&& call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}
