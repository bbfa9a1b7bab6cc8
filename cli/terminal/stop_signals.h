// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

// Ctrl+C (SIGINT), SIGTERM, SIGHUP and SIGPIPE during work that must be done whole or undone.
// While a StopSignals lives, these signals only note that the user asked to stop; the work
// looks for the note through token(), where it can stop cleanly (throwIfStopped; the steps
// handed the token end their waits for the record file's write lock or a slow input at once),
// unwinds through the destructors that undo it, and ends the process as the signal would have
// (endBySignal), so that a shell sees the usual status. A signal that was ignored when the program
// started stays ignored (nohup, a background job).
#pragma once

#include "cli/terminal/stop_requested.h"
#include "posix/stop_token.h"

class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  // Puts back the actions found; a stop noted meanwhile is forgotten.
  ~StopSignals();

  // The work is done and cannot be undone: from now until the process ends the stop signals are
  // ignored (the actions found are not put back), so that the change is reported and the exit
  // status says it was made, however late a Ctrl+C comes. A stop noted already is forgotten.
  void workIsDone();

  // Stopped, with the signal, once a stop signal has come; woken through a pipe the handler
  // writes to, so that a wait on poll cannot miss a signal that comes just before it starts.
  // Valid while this StopSignals lives.
  StopToken token() const;
};

// "SIGINT", "SIGTERM", "SIGHUP", "SIGPIPE".
const char* stopSignalName(int signal);

// Ends the process by `signal` with its default action: the exit status 128 + signal.
[[noreturn]] void endBySignal(int signal);
