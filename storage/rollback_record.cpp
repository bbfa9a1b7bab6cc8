// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rollback_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "storage/record_file_io.h"

namespace rollback_record {
namespace {

namespace io = record_file_io;

constexpr std::string_view kSuffix = ".rollback";
// One line, for whoever comes upon the file; its only newline is its last byte, so that a record
// cut short by a crash never reads as whole.
constexpr std::string_view kBefore =
    "video-records: an import under way or interrupted; size before it ";
constexpr std::string_view kAfter = " bytes\n";

enum class Found { failed, none, incomplete, size };

Found find(const char* record, off_t& size) {
  const int fd = io::openRegular(record, O_RDONLY);
  if (fd < 0) return errno == ENOENT ? Found::none : Found::failed;
  char bytes[128];
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return Found::failed;
    }
    got += static_cast<std::size_t>(n);
    if (n == 0 || got == sizeof bytes) break;
  }
  ::close(fd);
  const std::string_view text(bytes, got);
  if (!text.starts_with(kBefore) || !text.ends_with(kAfter)) return Found::incomplete;
  const std::string_view digits =
      text.substr(kBefore.size(), text.size() - kBefore.size() - kAfter.size());
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || size < 0) {
    return Found::incomplete;
  }
  return Found::size;
}

bool fileSize(int fd, off_t& size) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return false;
  size = status.st_size;
  return true;
}

bool flockRetrying(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

std::string pathFor(const char* name) {
  struct stat status;
  if (::lstat(name, &status) == 0 && S_ISLNK(status.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(name, nullptr), &std::free);
    if (target) return target.get() + std::string(kSuffix);
  }
  return name + std::string(kSuffix);
}

bool read(const char* record, std::optional<off_t>& size) {
  off_t recorded = 0;
  const Found found = find(record, recorded);
  if (found == Found::failed) return false;
  size.reset();
  if (found == Found::size) size = recorded;
  return true;
}

bool readableSize(int fd, const char* record, ReadableSize& size) {
  std::optional<off_t> first, last;
  size.writerActive = false;
  if (flockRetrying(fd, LOCK_SH | LOCK_NB)) {
    // No writer holds the lock, and none can take it before this one is let go.
    const bool measured = fileSize(fd, size.fileSize) && read(record, last);
    const int error = errno;
    flockRetrying(fd, LOCK_UN);
    errno = error;
    if (!measured) return false;
  } else {
    // A writer is at work (or the file system has no locks): an import that was under way when
    // the file was measured has its record there at one look or the other.
    size.writerActive = errno == EWOULDBLOCK;
    if (!read(record, first) || !fileSize(fd, size.fileSize) || !read(record, last)) return false;
  }
  size.readable = size.fileSize;
  for (const std::optional<off_t>& recorded : {first, last}) {
    if (recorded) size.readable = std::min(size.readable, *recorded);
  }
  return true;
}

bool recover(int fd, const char* record) {
  off_t recorded = 0;
  const Found found = find(record, recorded);
  if (found == Found::failed) return false;
  if (found == Found::none) return true;
  if (found == Found::size) {
    off_t now;
    if (!fileSize(fd, now)) return false;
    if (now > recorded && !io::cutTo(fd, recorded)) return false;
    if (!io::syncData(fd)) return false;
  }
  return remove(record, io::folderToSync(record).c_str());
}

bool create(const char* record, off_t size) {
  const std::string text = std::string(kBefore) + std::to_string(size) + std::string(kAfter);
  const int fd = io::openRegular(record, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  bool written = io::writeAll(fd, text.data(), text.size()) && io::syncData(fd);
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(record);  // an incomplete record says nothing; it need not stay about
    errno = error;
    return false;
  }
  return io::syncFolderOf(record);
}

bool remove(const char* record, const char* folder) {
  if (::unlink(record) != 0) return errno == ENOENT;
  return io::syncFolder(folder);
}

}  // namespace rollback_record
