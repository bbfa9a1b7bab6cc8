// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/writer_start.h"

#include <cerrno>
#include <cstring>

#include "storage/record_file_recognition.h"

namespace {

// A step failed under the lock: the lock goes, and the failure says why.
bool giveUp(std::optional<record_file_io::WriteLock>& lock, WriterFailure& failed, WriterStep step,
            int error, std::string reason = {}) {
  // `error` came in by value, so neither this assignment nor the release of the lock can change
  // what is recorded.
  failed = {step, error, std::move(reason)};
  lock.reset();
  // Set last: releasing the lock may run system calls that change errno, and the caller is to find
  // the failed step's own error there.
  errno = error;
  return false;
}

}  // namespace

bool beginWriting(int fd, const char* name, int reopenFlags,
                  std::optional<record_file_io::WriteLock>& lock, WriterFailure& failed,
                  std::chrono::milliseconds wait, StopToken stop) {
  if (!record_file_io::lockFileAtName(fd, name, reopenFlags, lock, wait, stop)) {
    failed = {WriterStep::lock, errno, {}};
    return false;
  }
  // A text means refusal, an empty optional means go on. The error is EINVAL whatever the refusal;
  // the text alone tells why.
  if (std::optional<std::string> refused = refusalText(fd)) {
    return giveUp(lock, failed, WriterStep::recognition, EINVAL, std::move(*refused));
  }
  return true;
}

bool beginAppending(int fd, const char* name, std::size_t recordSize,
                    std::optional<record_file_io::WriteLock>& lock, off_t& end,
                    WriterFailure& failed) {
  // `failed` already names the lock or the recognition step, so it is passed on untouched.
  if (!beginWriting(fd, name, record_file_io::kAppendFlags, lock, failed)) return false;
  // Done while the lock is held, so that no other writer that takes it can append between the cut
  // and the use of `end`.
  if (!record_file_io::dropTornTail(fd, recordSize, end)) {
    return giveUp(lock, failed, WriterStep::tornTail, errno);
  }
  return true;
}

std::string WriterFailure::text() const {
  switch (step) {
    case WriterStep::lock:
      if (error == EWOULDBLOCK) return "another writer keeps its lock";
      return std::string("cannot lock it: ") + std::strerror(error);
    case WriterStep::recognition:
      return reason;
    case WriterStep::tornTail:
      // Goes on to the return after the switch.
      break;
  }
  return std::string("cannot cut off its torn tail: ") + std::strerror(error);
}
