// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

// How the caller of a long step (a wait for the write lock, a copy of a large file, a wait on a
// slow input) asks it to give up early. The caller owns what the token looks at and keeps it for
// as long as the step runs: a flag, set from a signal handler or another thread (hence a
// lock-free atomic), and a descriptor that becomes readable along with it, for a wait on
// poll(2). The step only looks. A token made empty is never stopped.
class StopToken {
 public:
  StopToken() = default;
  explicit StopToken(const std::atomic<int>& stop, int wake = -1) : stop_(&stop), wake_(wake) {}

  // What the owner set once it asked for the stop (the signal, for the companion); 0 until then.
  int stopRequested() const noexcept { return stop_ != nullptr ? stop_->load() : 0; }
  // Readable once the stop is asked for; -1 when the owner keeps no such descriptor.
  int wakeDescriptor() const noexcept { return wake_; }

 private:
  static_assert(std::atomic<int>::is_always_lock_free);

  const std::atomic<int>* stop_ = nullptr;
  int wake_ = -1;
};
