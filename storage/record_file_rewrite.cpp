// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record_file_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "storage/file_identity.h"
#include "storage/interrupted_call.h"
#include "storage/open_error.h"
#include "storage/writer_start.h"

namespace io = record_file_io;

namespace {

// fsync, not fdatasync: the permission bits and owner of the new file must be on the disk
// before its name is.
bool syncAll(int fd) {
  return retryInterrupted([&] { return ::fsync(fd); }) == 0;
}

// On every way out of a change, a failure or whatever `keep` throws to give it up: the new
// file's scratch name goes unless the file took it over, and its descriptor is closed when it
// is the change's own.
struct NewFileCleanup {
  const int& fd;
  const std::string& scratch;
  bool closes;
  ~NewFileCleanup() {
    if (closes) ::close(fd);
    if (!scratch.empty()) ::unlink(scratch.c_str());
  }
};

}  // namespace

FileResult<RecordFileRewrite> RecordFileRewrite::open(const char* name, std::size_t recordSize,
                                                      std::chrono::milliseconds wait,
                                                      StopToken stop) {
  RecordFileRewrite rewrite(name, recordSize, stop);
  // Opened for writing though only read: a file the user may not write is not the user's to
  // replace, as it is not to append to.
  rewrite.fd_.reset(io::openRegular(name, O_RDWR));
  if (rewrite.fd_.get() < 0) return openForWritingFailure(name, errno);
  // On a failure from here the rewrite lets the lock go and closes the file as it is dropped.
  if (FileResult<void> begun =
          beginWriting(rewrite.fd_.get(), name, O_RDWR, rewrite.lock_, wait, stop);
      !begun) {
    return begun.failure();
  }
  if (::fstat(rewrite.fd_.get(), &rewrite.status_) != 0) {
    return failedCall(name, FileStep::open, "cannot measure it", errno);
  }
  rewrite.target_ = io::pathOfFile(name);
  struct stat atTarget;
  if (rewrite.target_.empty() || ::stat(rewrite.target_.c_str(), &atTarget) != 0 ||
      !sameFile(atTarget, rewrite.status_)) {
    return refusal(name, FileStep::open, "its symbolic link changed while it was opened");
  }
  rewrite.backup_ = rewrite.target_ + "~";
  rewrite.records_ = static_cast<std::uint64_t>(rewrite.status_.st_size) / recordSize;
  return rewrite;
}

RecordFileRewrite::RecordFileRewrite(const char* name, std::size_t recordSize, StopToken stop)
    : name_(name), recordSize_(recordSize), stop_(stop) {}

FileResult<void> RecordFileRewrite::read(std::uint64_t index, void* record) const {
  if (index >= records_ ||
      !io::readAt(fd_.get(), record, recordSize_, static_cast<off_t>(index * recordSize_))) {
    return failedCall(name_, FileStep::read, "reading it", index >= records_ ? ERANGE : errno);
  }
  return {};
}

FileResult<void> RecordFileRewrite::replace(const std::function<bool(std::uint64_t, void*)>& keep,
                                            const void* appended, std::size_t appendedRecords) {
  FileResult<NewFile> created = createNewFile();
  if (!created) return created.failure();
  NewFile& file = *created;
  const NewFileCleanup cleanup{file.fd, file.scratch, true};
  if (FileResult<void> kept = keepOwnerAndMode(file.fd); !kept) return kept;
  if (FileResult<void> written = writeNewFile(file.fd, keep); !written) return written;
  if (appendedRecords > 0 && !io::writeAll(file.fd, appended, appendedRecords * recordSize_)) {
    return failedCall(name_, FileStep::write, "writing the new file", errno);
  }
  return putInPlace(file);
}

FileResult<void> RecordFileRewrite::appendFrom(int staged, std::uint64_t bytes,
                                               bool stagedHasNoName) {
  struct stat stagedStatus;
  if (records_ == 0 && stagedHasNoName && ::fstat(staged, &stagedStatus) == 0 &&
      stagedStatus.st_dev == status_.st_dev &&
      static_cast<std::uint64_t>(stagedStatus.st_size) == bytes) {
    // Nothing to copy in front of the records: they are the new file, once it has a name.
    NewFile file{staged, {}};
    const NewFileCleanup cleanup{file.fd, file.scratch, false};  // `staged` is the caller's
    if (FileResult<void> kept = keepOwnerAndMode(staged); !kept) return kept;
    return putInPlace(file);
  }
  FileResult<NewFile> created = createNewFile();
  if (!created) return created.failure();
  NewFile& file = *created;
  const NewFileCleanup cleanup{file.fd, file.scratch, true};
  if (FileResult<void> kept = keepOwnerAndMode(file.fd); !kept) return kept;
  if (!io::copyBytes(fd_.get(), 0, file.fd, records_ * recordSize_, stop_) ||
      !io::copyBytes(staged, 0, file.fd, bytes, stop_)) {
    return failedCall(name_, FileStep::write, "writing the new file", errno);
  }
  return putInPlace(file);
}

FileResult<RecordFileRewrite::NewFile> RecordFileRewrite::createNewFile() {
  NewFile file;
  file.fd = io::openUnnamedFile(io::folderOfPath(target_).c_str());
  if (file.fd >= 0) return file;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return failedCall(name_, FileStep::open, "cannot create a new file beside it", errno);
  }
  // A file system without unnamed files: a name no one has taken, made with O_EXCL.
  file.scratch = target_ + ".tmp-XXXXXX";
  file.fd = ::mkostemp(file.scratch.data(), O_CLOEXEC);
  if (file.fd < 0) {
    return failedCall(name_, FileStep::open, "cannot create a new file beside it", errno);
  }
  return file;
}

FileResult<void> RecordFileRewrite::putInPlace(NewFile& file) {
  if (!syncAll(file.fd)) return failedCall(name_, FileStep::sync, "syncing the new file", errno);
  struct stat written;
  if (::fstat(file.fd, &written) != 0) {
    return failedCall(name_, FileStep::sync, "measuring the new file", errno);
  }
  if (FileResult<void> kept = keepBackup(); !kept) return kept;
  // A stop that came while the new file was written or synced is heard before the change.
  if (stop_.stopRequested()) {
    return failedCall(name_, FileStep::replace, "cannot put the new file in its place", EINTR);
  }
  if (file.scratch.empty()) {
    file.scratch = io::linkAtFreshName(file.fd, target_);
    if (file.scratch.empty()) {
      return failedCall(name_, FileStep::replace, "cannot give the new file a name beside it",
                        errno);
    }
  }
  if (::rename(file.scratch.c_str(), target_.c_str()) != 0) {
    return failedCall(name_, FileStep::replace, "cannot put the new file in its place", errno);
  }
  file.scratch.clear();  // it is the file now
  replaced_ = true;
  newFile_ = identityOf(written);
  // Until the folder is on the disk, a crash may still bring back the old file, whole.
  if (!io::syncFolderOf(target_.c_str())) {
    return failedCall(name_, FileStep::sync,
                      "the file is replaced, but its folder could not be synced", errno);
  }
  return {};
}

FileResult<void> RecordFileRewrite::writeNewFile(
    int out, const std::function<bool(std::uint64_t, void*)>& keep) {
  const std::unique_ptr<char[]> buffer(new char[kBufferRecords * recordSize_]);
  for (std::uint64_t first = 0; first < records_; first += kBufferRecords) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferRecords, records_ - first));
    if (!io::readAt(fd_.get(), buffer.get(), count * recordSize_,
                    static_cast<off_t>(first * recordSize_))) {
      return failedCall(name_, FileStep::read, "reading it", errno);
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
      return failedCall(name_, FileStep::write, "writing the new file", errno);
    }
  }
  return {};
}

FileResult<void> RecordFileRewrite::keepOwnerAndMode(int out) {
  // Only root may give a file away; anyone may keep a group of their own. A file that cannot
  // keep its owner becomes the user's, as any file the user saves does.
  if (::fchown(out, status_.st_uid, status_.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(out, static_cast<uid_t>(-1), status_.st_gid);
  }
  // After the owner: a change of owner may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(out, status_.st_mode & 07777) != 0) {
    return failedCall(name_, FileStep::write,
                      "cannot give the new file the permissions of the old one", errno);
  }
  return {};
}

FileResult<void> RecordFileRewrite::keepBackup() {
  // A run stopped between its two renames leaves the backup as a second name of the file:
  // rename(2) would then do nothing and leave the scratch name behind. Only a regular file
  // counts; a symbolic link at NAME~, even one to the file, is no backup.
  struct stat kept;
  if (::lstat(backup_.c_str(), &kept) == 0 && S_ISREG(kept.st_mode) && sameFile(kept, status_)) {
    return {};
  }
  // A second name for the old file open here, whatever its name leads to now, put over the
  // previous backup in one rename, so that a crash leaves one backup or the other.
  const std::string scratch = io::linkAtFreshName(fd_.get(), backup_);
  if (scratch.empty()) {
    return failedCall(name_, FileStep::replace, "cannot keep the old file as " + backup_, errno);
  }
  if (::rename(scratch.c_str(), backup_.c_str()) != 0) {
    const int error = errno;
    ::unlink(scratch.c_str());
    return failedCall(name_, FileStep::replace, "cannot keep the old file as " + backup_, error);
  }
  return {};
}
