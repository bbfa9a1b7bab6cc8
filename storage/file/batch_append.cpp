// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/batch_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "posix/file_calls.h"
#include "posix/file_descriptor.h"
#include "posix/open_error.h"
#include "storage/file/file_identity.h"
#include "storage/file/record_file_io.h"
#include "storage/file/record_file_recognition.h"
#include "storage/file/record_file_rewrite.h"

namespace io = record_file_io;

namespace {

// Opens the record file `name` as an appender does, refuses what is not a record file, and
// closes it again: the commit opens it anew under the lock.
FileResult<void> openAndJudge(const char* name) {
  bool created;
  const int fd = io::openForAppending(name, created);
  if (fd < 0) return openForWritingFailure(name, errno);
  FileResult<void> recognised = recognise(fd, name);
  ::close(fd);
  if (!recognised) return recognised;
  if (created && !posix_io::syncFolderOf(name)) {
    return failedCall(name, FileStep::sync, "cannot sync its folder", errno);
  }
  return {};
}

}  // namespace

FileResult<BatchAppend> BatchAppend::open(const char* name, std::size_t recordSize,
                                          StopToken stop) {
  if (FileResult<void> judged = openAndJudge(name); !judged) return judged.failure();
  BatchAppend batch(name, recordSize, stop);
  // Beside the file its links lead to, so that the records can become the new file there.
  const std::string path = posix_io::pathOfFile(name);
  if (path.empty()) {
    return failedCall(name, FileStep::open, "cannot follow its symbolic link", errno);
  }
  std::string scratch;
  batch.staged_.reset(posix_io::openNewFileBeside(path, scratch));
  batch.stagedHasNoName_ = scratch.empty();
  // A fresh name, where the file system has no unnamed files, goes again at once.
  if (!scratch.empty()) ::unlink(scratch.c_str());
  if (batch.staged_.get() < 0) {
    return failedCall(name, FileStep::open, "cannot create a new file beside it", errno);
  }
  return batch;
}

BatchAppend::BatchAppend(const char* name, std::size_t recordSize, StopToken stop)
    : name_(name),
      recordSize_(recordSize),
      buffer_(new char[kBufferRecords * recordSize]),
      stop_(stop) {}

FileResult<void> BatchAppend::add(const void* record) {
  std::memcpy(buffer_.get() + used_, record, recordSize_);
  used_ += recordSize_;
  ++records_;
  if (used_ == kBufferRecords * recordSize_) return writeBuffer();
  return {};
}

FileResult<void> BatchAppend::commit() {
  if (FileResult<void> written = writeBuffer(); !written) return written;
  if (records_ == 0) return {};  // no change to make: the file and its backup stay as they are
  FileResult<RecordFileRewrite> rewrite =
      RecordFileRewrite::open(name_.c_str(), recordSize_, record_file_io::kLockWait, stop_);
  if (!rewrite) return rewrite.failure();
  if (FileResult<void> appended =
          rewrite->appendFrom(staged_.get(), records_ * recordSize_, stagedHasNoName_);
      !appended) {
    return appended;
  }
  backup_ = rewrite->backupName();
  return {};
}

FileResult<void> BatchAppend::readBack(const std::function<void(const void* record)>& each) {
  if (FileResult<void> written = writeBuffer(); !written) return written;
  for (std::uint64_t at = 0; at < records_; at += kBufferRecords) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferRecords, records_ - at));
    if (!posix_io::readAt(staged_.get(), buffer_.get(), count * recordSize_,
                          static_cast<off_t>(at * recordSize_))) {
      return readingBackFailed();
    }
    for (std::size_t i = 0; i < count; ++i) each(buffer_.get() + i * recordSize_);
  }
  return {};
}

FileResult<void> BatchAppend::leaveOut(const std::vector<std::uint64_t>& positions) {
  if (FileResult<void> written = writeBuffer(); !written) return written;
  if (positions.empty()) return {};
  // The records between two left out move down over the gaps before them, written on from the
  // first gap: a record is read before anything is written over it.
  std::uint64_t kept = positions.front();
  if (::lseek(staged_.get(), static_cast<off_t>(kept * recordSize_), SEEK_SET) < 0) {
    return writingFailed();
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::uint64_t end = i + 1 < positions.size() ? positions[i + 1] : records_;
    for (std::uint64_t at = positions[i] + 1; at < end;) {
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBufferRecords, end - at));
      const std::size_t bytes = count * recordSize_;
      if (!posix_io::readAt(staged_.get(), buffer_.get(), bytes,
                            static_cast<off_t>(at * recordSize_))) {
        return readingBackFailed();
      }
      if (!posix_io::writeAll(staged_.get(), buffer_.get(), bytes)) return writingFailed();
      at += count;
      kept += count;
    }
  }
  if (!posix_io::cutTo(staged_.get(), static_cast<off_t>(kept * recordSize_)))
    return writingFailed();
  records_ = kept;
  return {};
}

// Not one write(2) as for a single record: a short write goes on.
FileResult<void> BatchAppend::writeBuffer() {
  const bool written = posix_io::writeAll(staged_.get(), buffer_.get(), used_);
  used_ = 0;
  if (!written) return writingFailed();
  return {};
}

FileFailure BatchAppend::writingFailed() const {
  return failedCall(name_, FileStep::write, "writing its records to a scratch file", errno);
}

FileFailure BatchAppend::readingBackFailed() const {
  return failedCall(name_, FileStep::read, "reading its records back from a scratch file", errno);
}

bool hasNoEntry(const char* name) {
  struct stat status;
  return ::lstat(name, &status) != 0 && errno == ENOENT;
}

void removeIfEmpty(const char* name) {
  const FileDescriptor fd(posix_io::openRegular(name, O_WRONLY));
  if (fd.get() < 0) return;
  const io::WriteLock lock(fd.get(), std::chrono::milliseconds(0));
  struct stat opened, named;
  if (lock.held() && ::fstat(fd.get(), &opened) == 0 && opened.st_size == 0 &&
      ::lstat(name, &named) == 0 && sameFile(named, opened)) {
    ::unlink(name);
  }
}
