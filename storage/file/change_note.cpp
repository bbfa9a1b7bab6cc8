// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/change_note.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "posix/file_calls.h"

// Turns the state of an open record file into a short text attribute and back. noteOf measures the
// file, with lastRecordDigest hashing just its final record; writeChangeNote prints such a note
// and readChangeNote parses it. Those two share one text layout, so their format strings must
// change together.
std::uint64_t recordDigest(const void* bytes, std::size_t size) {
  std::uint64_t digest = 14695981039346656037ULL;
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    digest ^= at[i];
    digest *= 1099511628211ULL;
  }
  return digest;
}

std::optional<std::uint64_t> lastRecordDigest(int fd, std::uint64_t records,
                                              std::size_t recordSize) {
  if (records == 0) return 0;
  const std::unique_ptr<char[]> last(new char[recordSize]);
  if (!posix_io::readAt(fd, last.get(), recordSize,
                        static_cast<off_t>((records - 1) * recordSize))) {
    return std::nullopt;
  }
  return recordDigest(last.get(), recordSize);
}

std::optional<ChangeNote> noteOf(int fd, const struct stat& status, std::size_t recordSize) {
  // Whole records only: 250 bytes of 100-byte records give 2, so the digest covers bytes 100 to
  // 199 and the torn tail is ignored.
  const auto records = static_cast<std::uint64_t>(status.st_size) / recordSize;
  const std::optional<std::uint64_t> digest = lastRecordDigest(fd, records, recordSize);
  if (!digest) return std::nullopt;
  return ChangeNote{status.st_dev, status.st_ino, records, *digest};
}

std::optional<ChangeNote> readChangeNote(int fd) {
  char text[128];
  // One byte is kept for the terminator sscanf needs; a longer attribute fails with ERANGE and
  // counts as no note.
  const ssize_t length = ::fgetxattr(fd, kChangeNoteAttribute, text, sizeof text - 1);
  if (length <= 0) return std::nullopt;
  text[length] = '\0';
  std::uintmax_t device, inode;
  std::uint64_t records, digest;
  int used = 0;
  // %n is not among the 4 conversions counted; comparing it with the length refuses text left over
  // after the digest.
  if (std::sscanf(text, "1 %ju %ju %" SCNu64 " %" SCNx64 "%n", &device, &inode, &records, &digest,
                  &used) != 4 ||
      used != length) {
    return std::nullopt;
  }
  return ChangeNote{static_cast<dev_t>(device), static_cast<ino_t>(inode), records, digest};
}

bool writeChangeNote(int fd, const ChangeNote& note) {
  char text[128];
  const int length =
      std::snprintf(text, sizeof text, "1 %ju %ju %" PRIu64 " %016" PRIx64,
                    static_cast<std::uintmax_t>(note.device),
                    static_cast<std::uintmax_t>(note.inode), note.records, note.lastDigest);
  if (::fsetxattr(fd, kChangeNoteAttribute, text, static_cast<std::size_t>(length), 0) == 0) {
    return true;
  }
  // ENODATA and ENOTSUP count as success: either way no older note remains.
  return ::fremovexattr(fd, kChangeNoteAttribute) == 0 || errno == ENODATA || errno == ENOTSUP;
}
