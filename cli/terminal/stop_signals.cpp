// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "cli/terminal/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The signal that asked for the stop, 0 until one has; lock-free, so that the handler may set
// it, and atomic, so that the work may read it on any thread.
std::atomic<int> stopSignal = 0;
int wake[2] = {-1, -1};  // the handler writes a byte to wake[1]
struct sigaction found[std::size(kStopSignals)];
bool caught[std::size(kStopSignals)] = {};

extern "C" void noteStop(int signal) {
  const int saved = errno;
  if (stopSignal == 0) stopSignal = signal;
  if (wake[1] >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(wake[1], "", 1);
  }
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  stopSignal = 0;
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  struct sigaction action = {};
  action.sa_handler = noteStop;
  // One handler at a time; SA_RESTART keeps the writes of messages whole, and poll is never
  // restarted, so a wait still wakes.
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    caught[i] = ::sigaction(kStopSignals[i], nullptr, &found[i]) == 0 &&
                found[i].sa_handler != SIG_IGN &&
                ::sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (caught[i]) ::sigaction(kStopSignals[i], &found[i], nullptr);
    caught[i] = false;
  }
  for (int& end : wake) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  stopSignal = 0;
}

void StopSignals::workIsDone() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (caught[i] && ::sigaction(kStopSignals[i], &ignore, nullptr) == 0) caught[i] = false;
  }
  stopSignal = 0;
}

StopToken StopSignals::token() const {
  return StopToken(stopSignal, wake[0]);
}

const char* stopSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGPIPE:
      return "SIGPIPE";
  }
  return "a signal";
}

void endBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action of each stop signal ends it
}
