#include "storage/batch_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

BatchAppendError failure(const char* step, int error) {
  return BatchAppendError(std::string(step) + ": " + std::strerror(error));
}

// Opens an existing file, else creates it; `created` says which, so that only a new name's
// folder is synced. O_NONBLOCK keeps a FIFO without a reader from holding the open.
int openOrCreate(const char* name, bool& created) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  for (;;) {
    int fd = ::open(name, kFlags);
    if (fd >= 0 || errno != ENOENT) {
      created = false;
      return fd;
    }
    fd = ::open(name, kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST) {
      created = true;
      return fd;
    }
    // Another process created it between the two opens: open what it made.
  }
}

// The folder that holds the file's name, through any symbolic link to the file itself; without
// this sync a crash can lose a new file and every record stored in it.
bool syncFolderOf(const char* name) {
  char resolved[PATH_MAX];
  if (::realpath(name, resolved) == nullptr) return false;
  std::string folder(resolved);
  const auto slash = folder.rfind('/');
  folder.resize(slash == 0 ? 1 : slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// The lock every writer of this program holds from its size check to its last cut, so that no
// writer takes another's write in progress for a torn tail. Polled, so that a writer that hangs
// holding it cannot hang this one.
bool lockWithin(int fd, std::chrono::steady_clock::duration wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = EWOULDBLOCK;
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

bool cutTo(int fd, off_t length) {
  while (::ftruncate(fd, length) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool syncData(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

BatchAppend::BatchAppend(const char* name, std::size_t recordSize)
    : recordSize_(recordSize), buffer_(new char[kBufferRecords * recordSize]) {
  bool created = false;
  fd_ = openOrCreate(name, created);
  if (fd_ < 0) {
    // What a FIFO without a reader or a socket gives a non-blocking open.
    if (errno == ENXIO) throw BatchAppendError("not a regular file");
    throw failure("cannot open it for writing", errno);
  }
  struct stat status;
  if (::fstat(fd_, &status) != 0) {
    const int error = errno;
    ::close(fd_);
    throw failure("cannot examine it", error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd_);
    throw BatchAppendError("not a regular file");
  }
  if (created && !syncFolderOf(name)) {
    const int error = errno;
    ::close(fd_);
    throw failure("cannot sync its folder", error);
  }
  if (!lockWithin(fd_, kLockWait)) {
    const int error = errno;
    ::close(fd_);
    if (error == EWOULDBLOCK) throw BatchAppendError("another writer holds its lock");
    throw failure("cannot lock it", error);
  }
  // Measured under the lock: no writer of this program is half way through a record now, so
  // bytes past the last whole record are a write torn by a crash, and records after them would
  // be out of step.
  if (::fstat(fd_, &status) != 0) {
    const int error = errno;
    ::close(fd_);
    throw failure("cannot examine it", error);
  }
  const auto record = static_cast<off_t>(recordSize_);
  sizeBefore_ = status.st_size - status.st_size % record;
  if (sizeBefore_ != status.st_size && !cutTo(fd_, sizeBefore_)) {
    const int error = errno;
    ::close(fd_);
    throw failure("cannot cut off its torn tail", error);
  }
}

BatchAppend::~BatchAppend() {
  if (!committed_) rollBack();
  ::close(fd_);  // also releases the lock
}

void BatchAppend::add(const void* record) {
  std::memcpy(buffer_.get() + used_, record, recordSize_);
  used_ += recordSize_;
  if (used_ == kBufferRecords * recordSize_) writeBuffer();
}

void BatchAppend::commit() {
  writeBuffer();
  if (!syncData(fd_)) throw failure("syncing", errno);
  committed_ = true;
}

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
  if (cutTo(fd_, sizeBefore_)) syncData(fd_);
}
