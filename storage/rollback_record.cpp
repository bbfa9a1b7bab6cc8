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
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "storage/record_file_io.h"

namespace rollback_record {
namespace {

namespace io = record_file_io;

constexpr std::string_view kSuffix = ".rollback";
// One line, for whoever comes upon the file; its only newline is its last byte, so that a record
// cut short by a crash never reads as whole. The file's device and inode tell whether the record
// belongs to the file there now, and not to one that a copy was moved over since.
constexpr std::string_view kStart = "video-records: an import under way or interrupted; file ";
constexpr std::string_view kSize = ", size before it ";
constexpr std::string_view kEnd = " bytes\n";

struct Recorded {
  std::uint64_t device = 0, inode = 0, size = 0;

  bool isOf(const struct stat& file) const {
    return device == static_cast<std::uint64_t>(file.st_dev) &&
           inode == static_cast<std::uint64_t>(file.st_ino);
  }
};

// Takes a number and then `after` off the front of `text`.
bool take(std::string_view& text, std::uint64_t& value, std::string_view after) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.starts_with(after)) return false;
  text.remove_prefix(after.size());
  return true;
}

bool parse(std::string_view text, Recorded& recorded) {
  if (!text.starts_with(kStart)) return false;
  text.remove_prefix(kStart.size());
  return take(text, recorded.device, ":") && take(text, recorded.inode, kSize) &&
         take(text, recorded.size, kEnd) && text.empty() &&
         recorded.size <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
}

enum class Found { failed, none, incomplete, whole };

Found find(const char* record, Recorded& recorded) {
  const int fd = io::openRegular(record, O_RDONLY);
  if (fd < 0) return errno == ENOENT ? Found::none : Found::failed;
  char bytes[256];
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
  return parse(std::string_view(bytes, got), recorded) ? Found::whole : Found::incomplete;
}

// The size that a record found at `record` holds for `file`, if any.
bool recordedFor(const char* record, const struct stat& file, std::optional<off_t>& size) {
  Recorded recorded;
  const Found found = find(record, recorded);
  if (found == Found::failed) return false;
  size.reset();
  if (found == Found::whole && recorded.isOf(file)) size = static_cast<off_t>(recorded.size);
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
  const std::string file = io::pathOfFile(name);
  return (file.empty() ? std::string(name) : file) + std::string(kSuffix);
}

bool readableSize(int fd, const char* record, ReadableSize& size) {
  struct stat file;
  std::optional<off_t> first, last;
  size.writerActive = false;
  if (flockRetrying(fd, LOCK_SH | LOCK_NB)) {
    // No writer holds the lock, and none can take it before this one is let go.
    const bool measured = ::fstat(fd, &file) == 0 && recordedFor(record, file, last);
    const int error = errno;
    flockRetrying(fd, LOCK_UN);
    errno = error;
    if (!measured) return false;
  } else {
    // A writer is at work (or the file system has no locks): an import that was under way when
    // the file was measured has its record there at one look or the other.
    size.writerActive = errno == EWOULDBLOCK;
    if (::fstat(fd, &file) != 0 || !recordedFor(record, file, first) || ::fstat(fd, &file) != 0 ||
        !recordedFor(record, file, last)) {
      return false;
    }
  }
  size.fileSize = file.st_size;
  size.readable = size.fileSize;
  for (const std::optional<off_t>& recorded : {first, last}) {
    if (recorded) size.readable = std::min(size.readable, *recorded);
  }
  return true;
}

bool recover(int fd, const char* record) {
  Recorded recorded;
  const Found found = find(record, recorded);
  if (found == Found::failed) return false;
  if (found == Found::none) return true;
  struct stat file;
  if (::fstat(fd, &file) != 0) return false;
  if (found == Found::whole && recorded.isOf(file)) {
    const auto size = static_cast<off_t>(recorded.size);
    if (file.st_size > size && !io::cutTo(fd, size)) return false;
    if (!io::syncData(fd)) return false;
  }
  return remove(record, io::folderToSync(record).c_str());
}

bool create(int fd, const char* record, off_t size) {
  struct stat file;
  if (::fstat(fd, &file) != 0) return false;
  const std::string text = std::string(kStart) + std::to_string(file.st_dev) + ":" +
                           std::to_string(file.st_ino) + std::string(kSize) + std::to_string(size) +
                           std::string(kEnd);
  const int out = io::openRegular(record, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (out < 0) return false;
  bool written = io::writeAll(out, text.data(), text.size()) && io::syncData(out);
  int error = errno;
  if (::close(out) != 0 && written) {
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
