// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "posix/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>

#include "posix/interrupted_call.h"

namespace posix_io {

// Wraps the system's file calls so that callers get a plain result, with the reason for a failed
// call in errno. Paths are split and links followed here, regular files opened, data and folders
// synced, and bytes written, read or copied in loops that go on after a short transfer. A new file
// starts without a name where the file system allows it and can be given one later by
// linkAtFreshName; isFreshNameOf recognises names of that pattern. Long copies look at a stop
// token between pieces.
std::string folderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that is no link, or does not exist yet, comes back as it is. For a link, realpath follows
// the whole chain; when that fails the result is empty, which callers must tell from a path.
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
  // lstat looks at the link itself, while the stat further down follows it: the link must exist
  // and its target must be missing.
  struct stat link;
  if (::lstat(name, &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid()) {
    return false;
  }
  struct stat target;
  if (::stat(name, &target) == 0 || errno != ENOENT) return false;  // nothing to create
  struct stat folder;
  // When the folder cannot be looked at, the link is taken as planted, so the create is refused.
  if (::stat(folderOfPath(name).c_str(), &folder) != 0) return true;
  // A link made by the folder's own owner passes; another user's counts only where group or others
  // may write.
  return link.st_uid != folder.st_uid && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

int openRegular(const char* name, int flags, mode_t mode) {
  if ((flags & O_CREAT) != 0 && plantedLink(name)) {
    errno = EACCES;
    return -1;
  }
  // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; the flag is taken off once
  // the file proves to be regular.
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
  // close may change errno, so the first error is put back after it.
  errno = error;
  return -1;
}

std::string folderToSync(const char* name) {
  // The entry to keep is the one the links end at, which may lie in another folder.
  const std::string path = pathOfFile(name);
  // An empty path, from a link that cannot be followed, is passed on as empty; folderOfPath would
  // turn it into ".", the wrong folder to sync.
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
  // close comes first in the condition, so the descriptor is closed even when the sync failed.
  return ::close(fd) == 0 && synced;
}

bool syncData(int fd) {
  return retryInterrupted([&] { return ::fdatasync(fd); }) == 0;
}

bool cutTo(int fd, off_t length) {
  return retryInterrupted([&] { return ::ftruncate(fd, length); }) == 0;
}

bool writeOnce(int fd, const void* bytes, std::size_t size) {
  const ssize_t written = retryInterrupted([&] { return ::write(fd, bytes, size); });
  // A short write gives false and is not continued, unlike in writeAll.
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

bool readAt(int fd, void* bytes, std::size_t size, off_t at) {
  auto* next = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t got = retryInterrupted([&] { return ::pread(fd, next, size, at); });
    if (got <= 0) {
      // The file ended before the bytes asked for were read; pread reports no error for that, so
      // one is set.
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
    // The last piece may be shorter than the buffer: 2.5 MiB goes as 1 MiB, 1 MiB and 0.5 MiB.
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
      // A stop is reported as EINTR; what was copied before it stays in the output.
      errno = EINTR;
      return false;
    }
    const auto piece = static_cast<std::size_t>(std::min(length, kCopyPiece));
    // The call moves `from` on by what it copied and writes at the output's own position, so only
    // the length is counted down here.
    const ssize_t copied =
        retryInterrupted([&] { return ::copy_file_range(in, &from, out, nullptr, piece, 0); });
    if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                       errno == EOPNOTSUPP || errno == EBADF)) {
      // Both `from` and `length` stand at the first byte not yet copied, so the fallback goes on
      // from there even after some pieces succeeded.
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
  // The file has no name and is gone once closed, unless it is linked first. Without O_EXCL,
  // linking stays possible.
  return retryInterrupted([&] { return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
}

namespace {

constexpr std::string_view kFreshMark = ".tmp-";
constexpr std::size_t kFreshLetters = 6;  // mkostemp's XXXXXX

bool isFreshLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

int openNewFileBeside(const std::string& path, std::string& scratch) {
  scratch.clear();
  const int fd = openUnnamedFile(folderOfPath(path).c_str());
  // These three errors are taken to mean that unnamed files are not supported here; another error,
  // such as a full disk, is returned at once.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  std::string name = path + std::string(kFreshMark) + std::string(kFreshLetters, 'X');
  // mkostemp writes its letters over the X's in place. The scratch name is set only on success, so
  // an empty one tells the caller that there is no named file to deal with.
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) scratch = std::move(name);
  return named;
}

std::string linkAtFreshName(int fd, const std::string& base) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string opened = "/proc/self/fd/" + std::to_string(fd);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = base + std::string(kFreshMark);
    for (std::size_t i = 0; i < kFreshLetters; ++i) name += kLetters[random() % kLetters.size()];
    // Through /proc the open file itself is linked, whatever its name now leads to; without
    // /proc, AT_EMPTY_PATH does the same for a user who may use it.
    if (::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      return name;
    }
    // Only a name already taken is worth another try with new letters; linkat never replaces an
    // existing entry.
    if (errno != EEXIST) return {};
  }
  return {};
}

bool isFreshNameOf(const std::string& name, const std::string& base) {
  const std::string_view entry(name);
  // For base "a.dat" the length must be 5 + 5 + 6 = 16, as in "a.dat.tmp-Ab3xY9". The length is
  // compared first, which keeps the later cuts within the name.
  return entry.size() == base.size() + kFreshMark.size() + kFreshLetters &&
         entry.starts_with(base) && entry.substr(base.size()).starts_with(kFreshMark) &&
         std::all_of(entry.end() - kFreshLetters, entry.end(), isFreshLetter);
}

}  // namespace posix_io
