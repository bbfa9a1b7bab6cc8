// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/batch_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "storage/open_error.h"
#include "storage/record_file_io.h"
#include "storage/record_file_recognition.h"
#include "storage/record_file_rewrite.h"

namespace io = record_file_io;

namespace {

BatchAppendError failure(const char* step, int error) {
  return BatchAppendError(std::string(step) + ": " + std::strerror(error));
}

// Opens the record file `name` as an appender does, refuses what is not a record file, and
// closes it again: the commit opens it anew under the lock.
void openAndJudge(const char* name) {
  bool created;
  const int fd = io::openForAppending(name, created);
  if (fd < 0) {
    // EINVAL: it opened as something else; ENXIO: a FIFO with no reader, or a socket.
    if (errno == EINVAL || errno == ENXIO) throw BatchAppendError(openErrorText(name, errno));
    throw failure("cannot open it for writing", errno);
  }
  std::optional<std::string> refused = refusalText(fd);
  ::close(fd);
  if (refused) throw BatchAppendError(*refused);
  if (created && !io::syncFolderOf(name)) throw failure("cannot sync its folder", errno);
}

}  // namespace

BatchAppend::BatchAppend(const char* name, std::size_t recordSize, StopToken stop)
    : name_(name),
      recordSize_(recordSize),
      buffer_(new char[kBufferRecords * recordSize]),
      stop_(stop) {
  openAndJudge(name);
  // Beside the file its links lead to, so that the records can become the new file there.
  const std::string folder = io::folderToSync(name);
  if (folder.empty()) throw failure("cannot follow its symbolic link", errno);
  staged_ = io::openUnnamedFile(folder.c_str());
  stagedHasNoName_ = staged_ >= 0;
  if (staged_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a fresh name, gone again at once.
    std::string scratch = io::pathOfFile(name) + ".tmp-XXXXXX";
    staged_ = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (staged_ >= 0) ::unlink(scratch.c_str());
  }
  if (staged_ < 0) throw failure("cannot create a new file beside it", errno);
}

BatchAppend::~BatchAppend() {
  ::close(staged_);
}

void BatchAppend::add(const void* record) {
  std::memcpy(buffer_.get() + used_, record, recordSize_);
  used_ += recordSize_;
  ++records_;
  if (used_ == kBufferRecords * recordSize_) writeBuffer();
}

void BatchAppend::commit() {
  writeBuffer();
  if (records_ == 0) return;  // no change to make: the file and its backup stay as they are
  try {
    RecordFileRewrite rewrite(name_.c_str(), recordSize_, record_file_io::kLockWait, stop_);
    rewrite.appendFrom(staged_, records_ * recordSize_, stagedHasNoName_);
    backup_ = rewrite.backupName();
  } catch (const RecordFileRewriteError& e) {
    throw BatchAppendError(e.what());
  }
}

// Not one write(2) as for a single record: a short write goes on.
void BatchAppend::writeBuffer() {
  const bool written = io::writeAll(staged_, buffer_.get(), used_);
  used_ = 0;
  if (!written) throw failure("writing its records to a scratch file", errno);
}
