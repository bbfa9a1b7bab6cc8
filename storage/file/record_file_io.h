// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The record file's own uses of the POSIX calls (posix/file_calls.h) in the steps of the commit
// order (storage/file/record_file_rewrite.h): how an appender opens it, the bounded write lock,
// the lock taken on the file that is at the name, and the cut back to a record boundary. Failure
// is reported by the result, with errno as the failing call left it; none throws.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>

#include "posix/stop_token.h"

namespace record_file_io {

// How an appender opens the file: for reading too, so that it can be recognised as a record
// file before a byte of it changes; created when missing, never truncated.
inline constexpr int kAppendFlags = O_RDWR | O_APPEND | O_CREAT;

// openRegular with kAppendFlags: the file is created when missing (0666 less the umask). `created`
// tells whether it was missing, so that its folder wants syncFolderOf.
int openForAppending(const char* name, bool& created);

// How long a writer waits for another's write lock: well above the time our own writers hold it
// (one write and one sync of a record; for a rewrite, its new file written and synced, a tenth of
// a second for a file of a million records on a local disk). A rewrite of a far larger file, or
// on a slow disk, may hold it for longer: a writer waiting then reports the lock as kept.
inline constexpr std::chrono::milliseconds kLockWait{3000};

// An exclusive flock on `fd`, held from construction until destruction, taken only if no other
// open file holds it within `wait`; a stop asked of `stop` ends the wait at once (errno EINTR),
// so that a program stopped by a signal does not sit it out. Held by every writer of the record
// file from the size check to the last cut, so that none takes another's write in progress for a
// torn tail. Advisory: it keeps no reader or other program out.
class WriteLock {
 public:
  explicit WriteLock(int fd, std::chrono::milliseconds wait = kLockWait, StopToken stop = {});
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  // The lock goes with its owner (a rewrite handed back to its caller); `other` then holds none.
  WriteLock(WriteLock&& other) noexcept
      : fd_(other.fd_), held_(std::exchange(other.held_, false)) {}
  // False when the lock was not taken within the wait, the wait was stopped (errno EINTR) or
  // flock failed.
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

// Step 1 of the commit order: takes `lock` on the file open in `fd` and makes sure, under it,
// that this is still the file at `name` (sameFile, symbolic links followed), for I3. When the
// name leads elsewhere (or nowhere), it is opened again with `flags` as openRegular takes them (a
// file created then has its folder synced), the new descriptor takes the place of `fd` (dup3, so
// that whoever owns `fd` carries on with it) and the lock is taken again, all within `wait`; a
// stop asked of `stop` ends the wait (errno EINTR). False when the lock is not had in time (errno
// EWOULDBLOCK) or a step fails (errno as it left it); `lock` is then empty, and `fd` open on the
// file it last named.
bool lockFileAtName(int fd, const char* name, int flags, std::optional<WriteLock>& lock,
                    std::chrono::milliseconds wait = kLockWait, StopToken stop = {});

// Step 3 of the commit order, with the WriteLock held: measures the file and cuts off the bytes
// after its last whole record of `recordSize` bytes (a write torn by a crash, which is no
// record). `end` receives the size after the cut: where to cut back to should the
// append fail.
bool dropTornTail(int fd, std::size_t recordSize, off_t& end);

}  // namespace record_file_io
