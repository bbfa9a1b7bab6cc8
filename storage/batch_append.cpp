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
#include "storage/rollback_record.h"
#include "storage/writer_start.h"

namespace io = record_file_io;

namespace {

BatchAppendError failure(const char* step, int error) {
  return BatchAppendError(std::string(step) + ": " + std::strerror(error));
}

}  // namespace

BatchAppend::BatchAppend(const char* name, std::size_t recordSize)
    : recordSize_(recordSize), buffer_(new char[kBufferRecords * recordSize]) {
  bool created;
  fd_ = io::openForAppending(name, created);
  if (fd_ < 0) {
    // EINVAL: it opened as something else; ENXIO: a FIFO with no reader, or a socket.
    if (errno == EINVAL || errno == ENXIO) throw BatchAppendError(openErrorText(name, errno));
    throw failure("cannot open it for writing", errno);
  }
  try {
    if (created && !io::syncFolderOf(name)) throw failure("cannot sync its folder", errno);
    WriterStep failed;
    if (!beginAppending(fd_, name, recordSize_, lock_, sizeBefore_, failed)) {
      throw BatchAppendError(writerStepFailureText(failed, errno));
    }
    record_ = rollback_record::pathFor(name);
    recordFolder_ = io::folderToSync(record_.c_str());
    if (!rollback_record::create(fd_, record_.c_str(), sizeBefore_)) {
      throw failure("cannot write its rollback record", errno);
    }
  } catch (const BatchAppendError&) {
    lock_.reset();
    ::close(fd_);
    throw;
  }
}

BatchAppend::~BatchAppend() {
  if (!committed_) rollBack();
  lock_.reset();
  ::close(fd_);
}

void BatchAppend::add(const void* record) {
  std::memcpy(buffer_.get() + used_, record, recordSize_);
  used_ += recordSize_;
  if (used_ == kBufferRecords * recordSize_) writeBuffer();
}

void BatchAppend::commit() {
  writeBuffer();
  if (!io::syncData(fd_)) throw failure("syncing", errno);
  // The commit: from here on a crash leaves the whole batch.
  if (!rollback_record::remove(record_.c_str(), recordFolder_.c_str())) {
    throw failure("removing its rollback record", errno);
  }
  committed_ = 1;
}

// Not one write(2) as for a single record: a short write goes on, and the batch is cut back on
// any failure.
void BatchAppend::writeBuffer() {
  const bool written = io::writeAll(fd_, buffer_.get(), used_);
  used_ = 0;
  if (!written) throw failure("writing", errno);
}

void BatchAppend::rollBack() noexcept {
  if (committed_) return;
  // Nothing of the batch may stay, not even once the disk has caught up with the cut; the
  // record goes only once the cut is on the disk.
  if (io::cutTo(fd_, sizeBefore_) && io::syncData(fd_)) {
    rollback_record::remove(record_.c_str(), recordFolder_.c_str());
  }
}
