// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/file_identity.h"

#include <cerrno>

// Compares files by what stat reports rather than by the text of their names. Device and inode
// decide whether two are the same file; RecordFileIdentity adds size and modification time, to
// tell whether it has changed since.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameFile(const char* a, const char* b) {
  struct stat first, second;
  return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && sameFile(first, second);
}

bool nameLeadsTo(const char* name, const struct stat& opened) {
  struct stat named;
  if (::stat(name, &named) != 0) return false;
  // A successful stat need not reset errno; clearing it lets lockFileAtName tell another file at
  // the name (0) from a failed stat.
  errno = 0;
  return sameFile(named, opened);
}

bool RecordFileIdentity::operator==(const RecordFileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

RecordFileIdentity identityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

std::optional<RecordFileIdentity> identityOfFile(const char* name) {
  struct stat status;
  if (::stat(name, &status) != 0) return std::nullopt;
  return identityOf(status);
}
