// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/writer_start.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "storage/rollback_record.h"

namespace {

// A step failed under the lock: the lock goes, and errno stays as the step left it.
bool giveUp(std::optional<record_file_io::WriteLock>& lock, WriterStep& failed, WriterStep step) {
  failed = step;
  const int error = errno;
  lock.reset();
  errno = error;
  return false;
}

}  // namespace

bool beginWriting(int fd, const char* name, int reopenFlags,
                  std::optional<record_file_io::WriteLock>& lock, WriterStep& failed,
                  std::chrono::milliseconds wait) {
  if (!record_file_io::lockFileAtName(fd, name, reopenFlags, lock, wait)) {
    failed = WriterStep::lock;
    return false;
  }
  if (!rollback_record::recover(fd, rollback_record::pathFor(name).c_str())) {
    return giveUp(lock, failed, WriterStep::interruptedImport);
  }
  return true;
}

bool beginAppending(int fd, const char* name, std::size_t recordSize,
                    std::optional<record_file_io::WriteLock>& lock, off_t& end,
                    WriterStep& failed) {
  if (!beginWriting(fd, name, O_WRONLY | O_APPEND | O_CREAT, lock, failed)) return false;
  if (!record_file_io::dropTornTail(fd, recordSize, end)) {
    return giveUp(lock, failed, WriterStep::tornTail);
  }
  return true;
}

std::string writerStepFailureText(WriterStep failed, int error) {
  switch (failed) {
    case WriterStep::lock:
      if (error == EWOULDBLOCK) return "another writer keeps its lock";
      return std::string("cannot lock it: ") + std::strerror(error);
    case WriterStep::interruptedImport:
      return std::string("cannot cut off an interrupted import: ") + std::strerror(error);
    case WriterStep::tornTail:
      break;
  }
  return std::string("cannot cut off its torn tail: ") + std::strerror(error);
}
