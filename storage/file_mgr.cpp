// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file_mgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "posix/file_calls.h"
#include "storage/file/record_file_io.h"
#include "storage/file/record_file_recognition.h"
#include "storage/file/writer_start.h"

namespace file_mgr_detail {
namespace {

namespace io = record_file_io;

// One write(2) under the write lock (step 4 of the commit order): a record lands whole and never
// interleaves with another writer's. Writing past the stream's buffer means no record bytes can
// wait there to be flushed later, after the failure was reported.
FileResult<void> appendWhole(int fd, const char* name, const void* record, std::size_t size,
                             std::size_t recordSize) {
  std::optional<io::WriteLock> lock;
  const FileResult<off_t> end = beginAppending(fd, name, recordSize, lock);
  if (!end) return end.failure();
  if (posix_io::writeOnce(fd, record, size) && posix_io::syncData(fd)) return {};
  // A short or failed write, or one not on the disk, is cut back. Should the cut fail as well,
  // what was written stays: a part of a record is a torn tail, which the next append drops.
  const FileFailure failed = failedCall(name, FileStep::write, "writing its record", errno);
  posix_io::cutTo(fd, *end);
  return failed;
}

}  // namespace

void openForAppend(OutStream& stream, const char* name) {
  if (stream.is_open()) {  // refused before the file is touched, as std::ofstream does
    stream.setstate(std::ios::failbit);
    return;
  }
  bool created;
  const int fd = io::openForAppending(name, created);
  // A file that is not a record file fails its open, as one that cannot be opened does: no byte
  // of it may change. Judged again under the lock before each record.
  if (fd >= 0 && !recognise(fd, name)) {
    ::close(fd);
    stream.setstate(std::ios::failbit);
    return;
  }
  if (stream.open(fd, std::ios::out | std::ios::app) && created && !posix_io::syncFolderOf(name)) {
    stream.setstate(std::ios::failbit);
  }
}

void openForReading(InStream& stream, const char* name) {
  if (stream.is_open()) {
    stream.setstate(std::ios::failbit);
    return;
  }
  stream.open(posix_io::openRegular(name, O_RDONLY), std::ios::in);
}

std::streamoff position(InStream& stream) {
  const std::streamoff at = stream.tellg();
  if (at < 0) stream.setstate(std::ios::failbit);  // libstdc++ sets no flag on a closed stream
  return at;
}

std::streamoff readableSize(InStream& stream) {
  struct stat status;
  if (!stream.is_open() || ::fstat(stream.fd(), &status) != 0) {
    stream.setstate(std::ios::failbit);
    return -1;
  }
  return status.st_size;
}

std::streamoff readableSizeAgain(InStream& stream, std::streamoff at) {
  const std::streamoff readable = readableSize(stream);
  if (readable >= 0) stream.seekg(at);  // a move to a place drops the buffer
  return readable;
}

FileResult<void> append(OutStream& stream, const char* name, const void* record, std::int32_t size,
                        std::size_t recordSize) {
  FileResult<void> appended =
      size < 0 ? refusal(name, FileStep::write, "a record of a negative size", EINVAL)
               : appendWhole(stream.fd(), name, record, static_cast<std::size_t>(size), recordSize);
  if (!appended && !lockWasBusy(appended.failure())) stream.setstate(std::ios::badbit);
  return appended;
}

bool lockWasBusy(const FileFailure& failure) {
  return failure.step == FileStep::lock && failure.error == EWOULDBLOCK;
}

}  // namespace file_mgr_detail
