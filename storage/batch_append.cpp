// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/batch_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "storage/open_error.h"
#include "storage/record_file_io.h"
#include "storage/record_file_recognition.h"
#include "storage/record_file_rewrite.h"

namespace io = record_file_io;

namespace {

// Opens the record file `name` as an appender does, refuses what is not a record file, and
// closes it again: the commit opens it anew under the lock.
FileResult<void> openAndJudge(const char* name) {
  bool created;
  const int fd = io::openForAppending(name, created);
  if (fd < 0) {
    // EINVAL: it opened as something else; ENXIO: a FIFO with no reader, or a socket.
    if (errno == EINVAL || errno == ENXIO) {
      return refusal(name, FileStep::open, openErrorText(name, errno), errno);
    }
    return failedCall(name, FileStep::open, "cannot open it for writing", errno);
  }
  FileResult<void> recognised = recognise(fd, name);
  ::close(fd);
  if (!recognised) return recognised;
  if (created && !io::syncFolderOf(name)) {
    return failedCall(name, FileStep::sync, "cannot sync its folder", errno);
  }
  return {};
}

}  // namespace

FileResult<BatchAppend> BatchAppend::open(const char* name, std::size_t recordSize) {
  if (FileResult<void> judged = openAndJudge(name); !judged) return judged.failure();
  BatchAppend batch(name, recordSize);
  // Beside the file its links lead to, so that the records can become the new file there.
  const std::string folder = io::folderToSync(name);
  if (folder.empty()) {
    return failedCall(name, FileStep::open, "cannot follow its symbolic link", errno);
  }
  batch.staged_.reset(io::openUnnamedFile(folder.c_str()));
  batch.stagedHasNoName_ = batch.staged_.get() >= 0;
  if (batch.staged_.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a fresh name, gone again at once.
    std::string scratch = io::pathOfFile(name) + ".tmp-XXXXXX";
    batch.staged_.reset(::mkostemp(scratch.data(), O_CLOEXEC));
    if (batch.staged_.get() >= 0) ::unlink(scratch.c_str());
  }
  if (batch.staged_.get() < 0) {
    return failedCall(name, FileStep::open, "cannot create a new file beside it", errno);
  }
  return batch;
}

BatchAppend::BatchAppend(const char* name, std::size_t recordSize)
    : name_(name), recordSize_(recordSize), buffer_(new char[kBufferRecords * recordSize]) {}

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
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(name_.c_str(), recordSize_);
  if (!rewrite) return rewrite.failure();
  if (FileResult<void> appended =
          rewrite->appendFrom(staged_.get(), records_ * recordSize_, stagedHasNoName_);
      !appended) {
    return appended;
  }
  backup_ = rewrite->backupName();
  return {};
}

// Not one write(2) as for a single record: a short write goes on.
FileResult<void> BatchAppend::writeBuffer() {
  const bool written = io::writeAll(staged_.get(), buffer_.get(), used_);
  used_ = 0;
  if (!written) {
    return failedCall(name_, FileStep::write, "writing its records to a scratch file", errno);
  }
  return {};
}
