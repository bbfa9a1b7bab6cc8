// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/batch_append.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

void BatchAppend::readBack(const std::function<void(const void* record)>& each) {
  writeBuffer();
  for (std::uint64_t at = 0; at < records_; at += kBufferRecords) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferRecords, records_ - at));
    if (!io::readAt(staged_, buffer_.get(), count * recordSize_,
                    static_cast<off_t>(at * recordSize_))) {
      throw failure("reading its records back from a scratch file", errno);
    }
    for (std::size_t i = 0; i < count; ++i) each(buffer_.get() + i * recordSize_);
  }
}

void BatchAppend::leaveOut(const std::vector<std::uint64_t>& positions) {
  writeBuffer();
  if (positions.empty()) return;
  // The records between two left out move down over the gaps before them, written on from the
  // first gap: a record is read before anything is written over it.
  std::uint64_t kept = positions.front();
  if (::lseek(staged_, static_cast<off_t>(kept * recordSize_), SEEK_SET) < 0) {
    throw failure("writing its records to a scratch file", errno);
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::uint64_t end = i + 1 < positions.size() ? positions[i + 1] : records_;
    for (std::uint64_t at = positions[i] + 1; at < end;) {
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBufferRecords, end - at));
      const std::size_t bytes = count * recordSize_;
      if (!io::readAt(staged_, buffer_.get(), bytes, static_cast<off_t>(at * recordSize_))) {
        throw failure("reading its records back from a scratch file", errno);
      }
      if (!io::writeAll(staged_, buffer_.get(), bytes)) {
        throw failure("writing its records to a scratch file", errno);
      }
      at += count;
      kept += count;
    }
  }
  if (!io::cutTo(staged_, static_cast<off_t>(kept * recordSize_))) {
    throw failure("writing its records to a scratch file", errno);
  }
  records_ = kept;
}

// Not one write(2) as for a single record: a short write goes on.
void BatchAppend::writeBuffer() {
  const bool written = io::writeAll(staged_, buffer_.get(), used_);
  used_ = 0;
  if (!written) throw failure("writing its records to a scratch file", errno);
}
