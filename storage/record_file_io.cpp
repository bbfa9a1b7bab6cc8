// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>
#include <thread>

#include "storage/file_identity.h"
#include "storage/interrupted_call.h"

namespace record_file_io {

namespace {

// Puts the file now at `name` in place of `fd`'s.
bool openAgain(int fd, const char* name, int flags) {
  struct stat status;
  const bool missing = (flags & O_CREAT) != 0 && ::stat(name, &status) != 0 && errno == ENOENT;
  const int fresh = openRegular(name, flags);
  if (fresh < 0) return false;
  bool moved = !missing || syncFolderOf(name);
  if (moved) {
    // EBUSY: an open elsewhere in the process holds the slot for a moment.
    int result;
    do {
      result = retryInterrupted([&] { return ::dup3(fresh, fd, O_CLOEXEC); });
    } while (result < 0 && errno == EBUSY);
    moved = result >= 0;
  }
  const int error = errno;
  ::close(fresh);
  errno = error;
  return moved;
}

}  // namespace

std::string folderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string pathOfFile(const char* name) {
  struct stat status;
  if (::lstat(name, &status) != 0 || !S_ISLNK(status.st_mode)) return name;
  const std::unique_ptr<char, decltype(&std::free)> target(::realpath(name, nullptr), &std::free);
  return target ? std::string(target.get()) : std::string();
}

namespace {

// A symbolic link to nowhere that another user made in a folder others may write: a create
// through it would make a file where that user chose (fs.protected_symlinks may be off).
bool plantedLink(const char* name) {
  struct stat link;
  if (::lstat(name, &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid()) {
    return false;
  }
  struct stat target;
  if (::stat(name, &target) == 0 || errno != ENOENT) return false;  // nothing to create
  struct stat folder;
  if (::stat(folderOfPath(name).c_str(), &folder) != 0) return true;
  return link.st_uid != folder.st_uid && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

int openRegular(const char* name, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 && plantedLink(name)) {
    errno = EACCES;
    return -1;
  }
  const int fd =
      retryInterrupted([&] { return ::open(name, flags | O_NONBLOCK | O_CLOEXEC, mode); });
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
  return openRegular(name, kAppendFlags, 0666);
}

WriteLock::WriteLock(int fd, std::chrono::milliseconds wait, StopToken stop) : fd_(fd) {
  // Polled rather than blocking: a process that keeps the lock must not hold the caller (a
  // window's thread) for longer than the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (retryInterrupted([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK) return;
    // The wait, unlike an interrupted call, is not sat out: a stop between two tries ends it.
    if (stop.stopRequested()) {
      errno = EINTR;
      return;
    }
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

bool lockFileAtName(int fd, const char* name, int flags, std::optional<WriteLock>& lock,
                    std::chrono::milliseconds wait, StopToken stop) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    lock.emplace(fd, std::max(left, std::chrono::milliseconds(0)), stop);
    if (!lock->held()) {
      lock.reset();
      return false;
    }
    struct stat open, named;
    if (::fstat(fd, &open) != 0) break;
    const bool atName = ::stat(name, &named) == 0;
    if (atName && sameFile(open, named)) return true;
    if (!atName && errno != ENOENT) break;
    // Released first: the lock belongs to the old file, which dup3 lets go.
    lock.reset();
    if (!openAgain(fd, name, flags)) return false;
  }
  const int error = errno;
  lock.reset();
  errno = error;
  return false;
}

std::string folderToSync(const char* name) {
  // The entry to keep is the one the links end at, which may lie in another folder.
  const std::string path = pathOfFile(name);
  return path.empty() ? path : folderOfPath(path);
}

bool syncFolderOf(const char* name) {
  const std::string folder = folderToSync(name);
  return !folder.empty() && syncFolder(folder.c_str());
}

bool syncFolder(const char* folder) {
  const int fd =
      retryInterrupted([&] { return ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return false;
  const bool synced = retryInterrupted([&] { return ::fsync(fd); }) == 0;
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
  return retryInterrupted([&] { return ::fdatasync(fd); }) == 0;
}

bool cutTo(int fd, off_t length) {
  return retryInterrupted([&] { return ::ftruncate(fd, length); }) == 0;
}

bool writeOnce(int fd, const void* bytes, std::size_t size) {
  const ssize_t written = retryInterrupted([&] { return ::write(fd, bytes, size); });
  return written >= 0 && static_cast<std::size_t>(written) == size;
}

bool writeAll(int fd, const void* bytes, std::size_t size) {
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = retryInterrupted([&] { return ::write(fd, next, size); });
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

namespace record_file_io {

bool readAt(int fd, void* bytes, std::size_t size, off_t at) {
  auto* next = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t got = retryInterrupted([&] { return ::pread(fd, next, size, at); });
    if (got <= 0) {
      if (got == 0) errno = ENODATA;
      return false;
    }
    next += got;
    size -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

namespace {

// Small enough that a stop is heard within a moment, large enough to cost nothing.
constexpr std::uint64_t kCopyPiece = std::uint64_t(64) << 20;
constexpr std::size_t kCopyBuffer = std::size_t(1) << 20;

bool copyByReading(int in, off_t from, int out, std::uint64_t length, StopToken stop) {
  const std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
  while (length > 0) {
    if (stop.stopRequested()) {
      errno = EINTR;
      return false;
    }
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBuffer));
    if (!readAt(in, buffer.get(), piece, from) || !writeAll(out, buffer.get(), piece)) {
      return false;
    }
    from += static_cast<off_t>(piece);
    length -= piece;
  }
  return true;
}

}  // namespace

bool copyBytes(int in, off_t from, int out, std::uint64_t length, StopToken stop) {
  while (length > 0) {
    if (stop.stopRequested()) {
      errno = EINTR;
      return false;
    }
    const auto piece = static_cast<std::size_t>(std::min(length, kCopyPiece));
    const ssize_t copied =
        retryInterrupted([&] { return ::copy_file_range(in, &from, out, nullptr, piece, 0); });
    if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                       errno == EOPNOTSUPP || errno == EBADF)) {
      return copyByReading(in, from, out, length, stop);  // a file system that cannot copy in place
    }
    if (copied <= 0) {
      if (copied == 0) errno = ENODATA;
      return false;
    }
    length -= static_cast<std::uint64_t>(copied);
  }
  return true;
}

int openUnnamedFile(const char* folder) {
  return retryInterrupted([&] { return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
}

std::string linkAtFreshName(int fd, const std::string& base) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string opened = "/proc/self/fd/" + std::to_string(fd);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = base + ".tmp-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % kLetters.size()];
    // Through /proc the open file itself is linked, whatever its name now leads to; without
    // /proc, AT_EMPTY_PATH does the same for a user who may use it.
    if (::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace record_file_io
