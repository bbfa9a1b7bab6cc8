// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/record_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "posix/file_calls.h"
#include "posix/interrupted_call.h"
#include "storage/file/file_identity.h"

namespace record_file_io {

using posix_io::cutTo;
using posix_io::openRegular;
using posix_io::syncFolderOf;

namespace {

// Puts the file now at `name` in place of `fd`'s.
bool openAgain(int fd, const char* name, int flags) {
  struct stat status;
  const bool missing = (flags & O_CREAT) != 0 && ::stat(name, &status) != 0 && errno == ENOENT;
  const int fresh = openRegular(name, flags);
  if (fresh < 0) return false;
  bool moved = !missing || syncFolderOf(name);
  if (moved) {
    // EBUSY: an open elsewhere in the process holds the slot for a moment.
    int result;
    do {
      result = retryInterrupted([&] { return ::dup3(fresh, fd, O_CLOEXEC); });
    } while (result < 0 && errno == EBUSY);
    moved = result >= 0;
  }
  const int error = errno;
  ::close(fresh);
  errno = error;
  return moved;
}

}  // namespace

int openForAppending(const char* name, bool& created) {
  struct stat status;
  created = ::stat(name, &status) != 0 && errno == ENOENT;
  return openRegular(name, kAppendFlags, 0666);
}

WriteLock::WriteLock(int fd, std::chrono::milliseconds wait, StopToken stop) : fd_(fd) {
  // Polled rather than blocking: a process that keeps the lock must not hold the caller (a
  // window's thread) for longer than the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (retryInterrupted([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK) return;
    // The wait, unlike an interrupted call, is not sat out: a stop between two tries ends it.
    if (stop.stopRequested()) {
      errno = EINTR;
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
  }
}

WriteLock::~WriteLock() {
  if (held_) ::flock(fd_, LOCK_UN);
}

bool lockFileAtName(int fd, const char* name, int flags, std::optional<WriteLock>& lock,
                    std::chrono::milliseconds wait, StopToken stop) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    lock.emplace(fd, std::max(left, std::chrono::milliseconds(0)), stop);
    if (!lock->held()) {
      lock.reset();
      return false;
    }
    struct stat open;
    if (::fstat(fd, &open) != 0) break;
    if (nameLeadsTo(name, open)) return true;
    if (errno != 0 && errno != ENOENT) break;
    // Released first: the lock belongs to the old file, which dup3 lets go.
    lock.reset();
    if (!openAgain(fd, name, flags)) return false;
  }
  const int error = errno;
  lock.reset();
  errno = error;
  return false;
}

bool dropTornTail(int fd, std::size_t recordSize, off_t& end) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return false;
  end = status.st_size;
  const off_t torn = end % static_cast<off_t>(recordSize);
  if (torn == 0) return true;
  // Appending after a torn tail would put this record and every later one out of step.
  end -= torn;
  return cutTo(fd, end);
}

}  // namespace record_file_io
