// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Preloaded into the companion by a test (LD_PRELOAD): as the process ends, after main has
// returned and every other library's destructors have run, it sends itself the signal whose
// number $VR_STOP_AT_EXIT holds, as a Ctrl+C that comes after the change is made and reported.
#include <signal.h>

#include <cstdlib>

namespace {

__attribute__((destructor)) void stopAtExit() {
  if (const char* signal = std::getenv("VR_STOP_AT_EXIT")) ::raise(std::atoi(signal));
}

}  // namespace
