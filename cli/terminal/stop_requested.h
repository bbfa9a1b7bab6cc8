// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

#include "cli/terminal/cli_error.h"
#include "posix/stop_token.h"
#include "storage/file/file_failure.h"

// Thrown where the companion's work hears a stop asked of its token (by a signal, see
// cli/terminal/stop_signals.h), to unwind it: `signal` is what the token's owner set.
struct StopRequested {
  int signal;
};

// Throws StopRequested once a stop has been asked of `stop`.
inline void throwIfStopped(const StopToken& stop) {
  if (const int signal = stop.stopRequested()) throw StopRequested{signal};
}

// The value of `result`; else the stop, when one was asked (a stop that cut a wait for the lock
// short is reported as the stop it is, unless the change is made), else its failure thrown as
// fileError.
template <typename T>
T checked(FileResult<T> result, const StopToken& stop) {
  if (!result) {
    // A change made all the same is no stop: it is reported as made.
    if (!result.failure().changeMade) throwIfStopped(stop);
    throw fileError(result.failure());
  }
  return std::move(*result);
}
