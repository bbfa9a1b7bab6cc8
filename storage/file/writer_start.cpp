// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/writer_start.h"

#include <cerrno>

#include "storage/file/record_file_recognition.h"

// Locks first and recognises after, so that no other writer holding to the same lock can change
// the file between the check and the write. beginAppending() goes through beginWriting() and cuts
// the tail only once that succeeds. On success the lock stays with the caller; a failure after it
// was taken releases it.
FileResult<void> beginWriting(int fd, const char* name, int reopenFlags,
                              std::optional<record_file_io::WriteLock>& lock,
                              std::chrono::milliseconds wait, StopToken stop) {
  if (!record_file_io::lockFileAtName(fd, name, reopenFlags, lock, wait, stop)) {
    if (errno == EWOULDBLOCK) {
      return refusal(name, FileStep::lock, "another writer keeps its lock", EWOULDBLOCK);
    }
    return failedCall(name, FileStep::lock, "cannot lock it", errno);
  }
  if (FileResult<void> recognised = recognise(fd, name); !recognised) {
    lock.reset();
    return recognised;
  }
  return {};
}

FileResult<off_t> beginAppending(int fd, const char* name, std::size_t recordSize,
                                 std::optional<record_file_io::WriteLock>& lock) {
  if (FileResult<void> begun = beginWriting(fd, name, record_file_io::kAppendFlags, lock); !begun) {
    return begun.failure();
  }
  off_t end;
  if (!record_file_io::dropTornTail(fd, recordSize, end)) {
    // Kept before the reset, since releasing the lock may overwrite errno.
    const int error = errno;
    lock.reset();
    return failedCall(name, FileStep::tornTail, "cannot cut off its torn tail", error);
  }
  return end;
}
