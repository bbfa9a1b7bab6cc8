// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once

#include "storage/stop_token.h"

// Thrown where the companion's work hears a stop asked of its token (by a signal, see
// cli/stop_signals.h), to unwind it: `signal` is what the token's owner set.
struct StopRequested {
  int signal;
};

// Throws StopRequested once a stop has been asked of `stop`.
inline void throwIfStopped(const StopToken& stop) {
  if (const int signal = stop.stopRequested()) throw StopRequested{signal};
}
