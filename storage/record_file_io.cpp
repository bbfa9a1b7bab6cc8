#include "storage/record_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>

namespace record_file_io {
namespace {

std::string folderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

int openRegular(const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(name, flags | O_NONBLOCK | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat status;
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = EINVAL;
  } else {
    // Reads and writes of a regular file wait for the disk as they should.
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags == -1 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) == -1) error = errno;
  }
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

int openForAppending(const char* name, bool& created) {
  struct stat status;
  created = ::stat(name, &status) != 0 && errno == ENOENT;
  return openRegular(name, O_WRONLY | O_APPEND | O_CREAT, 0666);
}

WriteLock::WriteLock(int fd, std::chrono::milliseconds wait) : fd_(fd) {
  // Polled rather than blocking: a process that keeps the lock must not hold the caller (a
  // window's thread) for longer than the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
  }
}

WriteLock::~WriteLock() {
  if (held_) ::flock(fd_, LOCK_UN);
}

std::string folderToSync(const char* name) {
  struct stat status;
  if (::lstat(name, &status) != 0 || !S_ISLNK(status.st_mode)) return folderOfPath(name);
  // The entry to keep is the one the links end at, which may lie in another folder.
  const std::unique_ptr<char, decltype(&std::free)> target(::realpath(name, nullptr), &std::free);
  if (!target) return {};
  return folderOfPath(target.get());
}

bool syncFolderOf(const char* name) {
  const std::string folder = folderToSync(name);
  return !folder.empty() && syncFolder(folder.c_str());
}

bool syncFolder(const char* folder) {
  int fd;
  do {
    fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  const bool synced = result == 0;
  return ::close(fd) == 0 && synced;
}

bool dropTornTail(int fd, std::size_t recordSize, off_t& end) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return false;
  end = status.st_size;
  const off_t torn = end % static_cast<off_t>(recordSize);
  if (torn == 0) return true;
  // Appending after a torn tail would put this record and every later one out of step.
  end -= torn;
  return cutTo(fd, end);
}

bool syncData(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool cutTo(int fd, off_t length) {
  while (::ftruncate(fd, length) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool writeOnce(int fd, const void* bytes, std::size_t size) {
  ssize_t written;
  do {
    written = ::write(fd, bytes, size);
  } while (written < 0 && errno == EINTR);
  return written >= 0 && static_cast<std::size_t>(written) == size;
}

bool writeAll(int fd, const void* bytes, std::size_t size) {
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::write(fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;  // no progress and no error: give up rather than spin
      return false;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace record_file_io
