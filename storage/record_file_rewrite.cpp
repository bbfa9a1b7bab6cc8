// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record_file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>

#include "storage/open_error.h"
#include "storage/writer_start.h"

namespace io = record_file_io;

namespace {

// Scratch names: the name they stand in for, then this, then six letters or digits (as
// mkostemp makes them).
constexpr std::string_view kScratch = ".tmp-";
constexpr std::string_view kScratchLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isScratchOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + kScratch.size() + 6 || !entry.starts_with(name)) return false;
  entry.remove_prefix(name.size());
  if (!entry.starts_with(kScratch)) return false;
  entry.remove_prefix(kScratch.size());
  return entry.find_first_not_of(kScratchLetters) == std::string_view::npos;
}

RecordFileRewriteError failure(const std::string& step, int error) {
  return RecordFileRewriteError(step + ": " + std::strerror(error));
}

bool readAt(int fd, void* bytes, std::size_t size, off_t at) {
  auto* next = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t got = ::pread(fd, next, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = ENODATA;  // the file is shorter than it was measured
      return false;
    }
    next += got;
    size -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

// fsync, not fdatasync: the permission bits and owner of the new file must be on the disk
// before its name is.
bool syncAll(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

RecordFileRewrite::RecordFileRewrite(const char* name, std::size_t recordSize,
                                     std::chrono::milliseconds wait)
    : recordSize_(recordSize) {
  // Opened for writing though only read: a file the user may not write is not the user's to
  // replace, as it is not to append to.
  fd_ = io::openRegular(name, O_RDWR);
  if (fd_ < 0) {
    if (errno == EINVAL || errno == ENXIO) throw RecordFileRewriteError(openErrorText(name, errno));
    throw failure("cannot open it for writing", errno);
  }
  try {
    // What an interrupted import appended is no record, and goes before the records are counted.
    WriterStep failed;
    if (!beginWriting(fd_, name, O_RDWR, lock_, failed, wait)) {
      throw RecordFileRewriteError(writerStepFailureText(failed, errno));
    }
    if (::fstat(fd_, &status_) != 0) throw failure("cannot measure it", errno);
    target_ = io::pathOfFile(name);
    struct stat atTarget;
    if (target_.empty() || ::stat(target_.c_str(), &atTarget) != 0 ||
        atTarget.st_dev != status_.st_dev || atTarget.st_ino != status_.st_ino) {
      throw RecordFileRewriteError("its symbolic link changed while it was opened");
    }
    backup_ = target_ + "~";
    records_ = static_cast<std::uint64_t>(status_.st_size) / recordSize_;
  } catch (const RecordFileRewriteError&) {
    lock_.reset();
    ::close(fd_);
    throw;
  }
}

RecordFileRewrite::~RecordFileRewrite() {
  lock_.reset();
  ::close(fd_);
}

void RecordFileRewrite::read(std::uint64_t index, void* record) const {
  if (index >= records_ ||
      !readAt(fd_, record, recordSize_, static_cast<off_t>(index * recordSize_))) {
    throw failure("reading it", index >= records_ ? ERANGE : errno);
  }
}

void RecordFileRewrite::replace(const std::function<bool(std::uint64_t, void*)>& keep,
                                const void* appended, std::size_t appendedRecords) {
  removeScratchOfStoppedRuns();
  std::string scratch = target_ + std::string(kScratch) + "XXXXXX";
  int out = ::mkostemp(scratch.data(), O_CLOEXEC);
  if (out < 0) throw failure("cannot create a new file beside it", errno);
  try {
    keepOwnerAndMode(out);
    writeNewFile(out, keep, appended, appendedRecords);
    if (!syncAll(out)) throw failure("syncing the new file", errno);
    struct stat written;
    if (::fstat(out, &written) != 0) throw failure("measuring the new file", errno);
    const int closed = ::close(out);
    out = -1;
    if (closed != 0) throw failure("closing the new file", errno);
    keepBackup();
    if (::rename(scratch.c_str(), target_.c_str()) != 0) {
      throw failure("cannot put the new file in its place", errno);
    }
    newFile_ = RecordFileIdentity{written.st_dev, written.st_ino, written.st_size, written.st_mtim};
  } catch (...) {  // a failure, or whatever `keep` throws to give the change up
    if (out >= 0) ::close(out);
    ::unlink(scratch.c_str());
    throw;
  }
  // Until the folder is on the disk, a crash may still bring back the old file, whole.
  if (!io::syncFolderOf(target_.c_str())) {
    throw failure("the file is replaced, but its folder could not be synced", errno);
  }
}

void RecordFileRewrite::writeNewFile(int out, const std::function<bool(std::uint64_t, void*)>& keep,
                                     const void* appended, std::size_t appendedRecords) {
  const std::unique_ptr<char[]> buffer(new char[kBufferRecords * recordSize_]);
  for (std::uint64_t first = 0; first < records_; first += kBufferRecords) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferRecords, records_ - first));
    if (!readAt(fd_, buffer.get(), count * recordSize_, static_cast<off_t>(first * recordSize_))) {
      throw failure("reading it", errno);
    }
    // The records kept close up at the front of the buffer.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      char* record = buffer.get() + i * recordSize_;
      if (!keep(first + i, record)) continue;
      if (kept != i) std::memmove(buffer.get() + kept * recordSize_, record, recordSize_);
      ++kept;
    }
    if (!io::writeAll(out, buffer.get(), kept * recordSize_)) {
      throw failure("writing the new file", errno);
    }
  }
  if (appendedRecords > 0 && !io::writeAll(out, appended, appendedRecords * recordSize_)) {
    throw failure("writing the new file", errno);
  }
}

void RecordFileRewrite::keepOwnerAndMode(int out) {
  // Only root may give a file away; anyone may keep a group of their own. A file that cannot
  // keep its owner becomes the user's, as any file the user saves does.
  if (::fchown(out, status_.st_uid, status_.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(out, static_cast<uid_t>(-1), status_.st_gid);
  }
  // After the owner: a change of owner may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(out, status_.st_mode & 07777) != 0) {
    throw failure("cannot give the new file the permissions of the old one", errno);
  }
}

void RecordFileRewrite::removeScratchOfStoppedRuns() {
  // Under the lock no other run on this file is under way, so every scratch file of it is one
  // that a run killed or cut off by a crash left behind.
  const std::string folder = io::folderOfPath(target_);
  const std::string file = target_.substr(target_.rfind('/') + 1);  // npos + 1 is 0
  DIR* const dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;  // then the scratch file cannot be made either, and says why
  while (const dirent* entry = ::readdir(dir)) {
    if (isScratchOf(entry->d_name, file) || isScratchOf(entry->d_name, file + "~")) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

void RecordFileRewrite::keepBackup() {
  // A run stopped between its two renames leaves the backup as a second name of the file:
  // rename(2) would then do nothing and leave the scratch name behind.
  struct stat kept;
  if (::stat(backup_.c_str(), &kept) == 0 && kept.st_dev == status_.st_dev &&
      kept.st_ino == status_.st_ino) {
    return;
  }
  // A second name for the old file, put over the previous backup in one rename, so that a
  // crash leaves one backup or the other. The scratch name must be new for link(2).
  std::random_device random;
  std::string scratch;
  for (int attempt = 0;; ++attempt) {
    scratch = backup_ + std::string(kScratch);
    for (int i = 0; i < 6; ++i) scratch += kScratchLetters[random() % kScratchLetters.size()];
    if (::link(target_.c_str(), scratch.c_str()) == 0) break;
    if (errno != EEXIST || attempt == 100) {
      throw failure("cannot keep the old file as " + backup_, errno);
    }
  }
  if (::rename(scratch.c_str(), backup_.c_str()) != 0) {
    const int error = errno;
    ::unlink(scratch.c_str());
    throw failure("cannot keep the old file as " + backup_, error);
  }
}
