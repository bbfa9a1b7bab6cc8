#include "storage/batch_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "storage/record_file_io.h"

namespace io = record_file_io;

namespace {

BatchAppendError failure(const char* step, int error) {
  return BatchAppendError(std::string(step) + ": " + std::strerror(error));
}

bool exists(const char* name) {
  struct stat status;
  return ::stat(name, &status) == 0 || errno != ENOENT;
}

}  // namespace

BatchAppend::BatchAppend(const char* name, std::size_t recordSize)
    : recordSize_(recordSize), buffer_(new char[kBufferRecords * recordSize]) {
  const bool existed = exists(name);
  fd_ = io::openRegular(name, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (fd_ < 0) {
    // EINVAL: it opened as something else; ENXIO: a FIFO with no reader, or a socket.
    if (errno == EINVAL || errno == ENXIO) throw BatchAppendError("not a regular file");
    throw failure("cannot open it for writing", errno);
  }
  try {
    if (!existed && !io::syncFolderOf(name)) throw failure("cannot sync its folder", errno);
    lock_.emplace(fd_);
    if (!lock_->held()) {
      if (errno == EWOULDBLOCK) throw BatchAppendError("another writer keeps its lock");
      throw failure("cannot lock it", errno);
    }
    if (!io::dropTornTail(fd_, recordSize_, sizeBefore_)) {
      throw failure("cannot cut off its torn tail", errno);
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
  committed_ = true;
}

// Not one write(2) as for a single record: the rest of a short write is written again, so that
// the error that stopped it (a full disk, a size limit) is the one reported. The batch is cut
// back on any failure.
void BatchAppend::writeBuffer() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t written = ::write(fd_, buffer_.get() + done, used_ - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      used_ = 0;
      throw failure("writing", errno);
    }
    done += static_cast<std::size_t>(written);
  }
  used_ = 0;
}

void BatchAppend::rollBack() noexcept {
  // Nothing of the batch may stay, not even once the disk has caught up with the cut.
  if (io::cutTo(fd_, sizeBefore_)) io::syncData(fd_);
}
