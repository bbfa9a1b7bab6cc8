// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/record_file_rewrite.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "posix/file_calls.h"
#include "posix/interrupted_call.h"
#include "posix/open_error.h"
#include "storage/file/change_note.h"
#include "storage/file/file_identity.h"
#include "storage/file/file_protection.h"
#include "storage/file/record_file_recognition.h"
#include "storage/file/scratch_names.h"
#include "storage/file/writer_start.h"

namespace {

// fsync, not fdatasync: the permission bits and owner of the new file must be on the disk
// before its name is.
bool syncAll(int fd) {
  return retryInterrupted([&] { return ::fsync(fd); }) == 0;
}

// On every way out of a change, a failure returned or an exception (no memory): the new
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
  rewrite.fd_.reset(posix_io::openRegular(name, O_RDWR));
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
  rewrite.target_ = posix_io::pathOfFile(name);
  if (rewrite.target_.empty() || !nameLeadsTo(rewrite.target_.c_str(), rewrite.status_)) {
    return refusal(name, FileStep::open, "its symbolic link changed while it was opened");
  }
  rewrite.backup_ = rewrite.target_ + "~";
  rewrite.records_ = static_cast<std::uint64_t>(rewrite.status_.st_size) / recordSize;
  sweepScratchNames(rewrite.target_, rewrite.backup_, rewrite.status_, recordSize);
  return rewrite;
}

RecordFileRewrite::RecordFileRewrite(const char* name, std::size_t recordSize, StopToken stop)
    : name_(name), recordSize_(recordSize), stop_(stop) {}

FileResult<void> RecordFileRewrite::read(std::uint64_t index, void* record) const {
  if (index >= records_ ||
      !posix_io::readAt(fd_.get(), record, recordSize_, static_cast<off_t>(index * recordSize_))) {
    return failedCall(name_, FileStep::read, "reading it", index >= records_ ? ERANGE : errno);
  }
  return {};
}

bool RecordFileRewrite::beginsAsNoted(const ChangeNote& note) const {
  if (records_ < note.records) return false;
  const std::optional<std::uint64_t> digest =
      lastRecordDigest(fd_.get(), note.records, recordSize_);
  return digest && *digest == note.lastDigest;
}

FileResult<void> RecordFileRewrite::replace(const KeepRecord& keep, const void* appended,
                                            std::size_t appendedRecords) {
  return writeAndPutInPlace(keep, appended, appendedRecords, false);
}

FileResult<void> RecordFileRewrite::replaceKeepingCollection(const KeepRecord& keep,
                                                             const void* appended,
                                                             std::size_t appendedRecords) {
  return writeAndPutInPlace(keep, appended, appendedRecords, true);
}

FileResult<void> RecordFileRewrite::writeAndPutInPlace(const KeepRecord& keep, const void* appended,
                                                       std::size_t appendedRecords,
                                                       bool mustBeCollection) {
  FileResult<NewFile> created = createNewFile();
  if (!created) return created.failure();
  NewFile& file = *created;
  const NewFileCleanup cleanup{file.fd, file.scratch, true};
  if (FileResult<void> kept = keepIdentity(file.fd); !kept) return kept;
  if (FileResult<void> written = writeNewFile(file.fd, keep); !written) return written;
  if (appendedRecords > 0 &&
      !posix_io::writeAll(file.fd, appended, appendedRecords * recordSize_)) {
    return failedCall(name_, FileStep::write, "writing the new file", errno);
  }
  if (mustBeCollection) {
    // The very rule every reader and writer judges the file by, on the file it would find.
    const RecordFileVerdict verdict = judgeRecordFile(file.fd);
    if (verdict.kind == RecordFileVerdict::Kind::unreadable) {
      return failedCall(name_, FileStep::read, "reading the new file", verdict.error);
    }
    if (verdict.kind == RecordFileVerdict::Kind::notRecordFile) {
      return refusal(name_, FileStep::leavesNoCollection,
                     "the records left would not make a video collection (" + verdict.reason +
                         "); nothing was changed");
    }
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
    if (FileResult<void> kept = keepIdentity(staged); !kept) return kept;
    return putInPlace(file);
  }
  FileResult<NewFile> created = createNewFile();
  if (!created) return created.failure();
  NewFile& file = *created;
  const NewFileCleanup cleanup{file.fd, file.scratch, true};
  if (FileResult<void> kept = keepIdentity(file.fd); !kept) return kept;
  if (!posix_io::copyBytes(fd_.get(), 0, file.fd, records_ * recordSize_, stop_) ||
      !posix_io::copyBytes(staged, 0, file.fd, bytes, stop_)) {
    return failedCall(name_, FileStep::write, "writing the new file", errno);
  }
  return putInPlace(file);
}

FileResult<RecordFileRewrite::NewFile> RecordFileRewrite::createNewFile() {
  NewFile file;
  file.fd = posix_io::openNewFileBeside(target_, file.scratch);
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
  // The note the backup will carry: which file took its place, and its last record then.
  const std::optional<ChangeNote> note = noteOf(file.fd, written, recordSize_);
  if (!note) return failedCall(name_, FileStep::read, "reading the new file back", errno);
  // 6: both names, before anything at NAME or NAME~ changes.
  if (FileResult<void> free = checkBackupName(); !free) return free;
  if (file.scratch.empty()) {
    file.scratch = posix_io::linkAtFreshName(file.fd, target_);
    if (file.scratch.empty()) {
      return failedCall(name_, FileStep::replace, "cannot give the new file a name beside it",
                        errno);
    }
  }
  std::string oldScratch = posix_io::linkAtFreshName(fd_.get(), backup_);
  if (oldScratch.empty()) {
    return failedCall(name_, FileStep::replace, "cannot keep the old file as " + backup_, errno);
  }
  const NewFileCleanup oldName{file.fd, oldScratch, false};
  // A stop that came while the new file was written or synced is heard before the change.
  if (stop_.stopRequested()) {
    return failedCall(name_, FileStep::replace, "cannot put the new file in its place", EINTR);
  }
  // 7: the change.
  if (::rename(file.scratch.c_str(), target_.c_str()) != 0) {
    return failedCall(name_, FileStep::replace, "cannot put the new file in its place", errno);
  }
  file.scratch.clear();  // it is the file now
  replaced_ = true;
  newFile_ = identityOf(written);
  // 8: the backup. Without its note the restore refuses, which is all a missing note can do.
  writeChangeNote(fd_.get(), *note);
  struct stat before;
  const bool wasBackup = ::lstat(backup_.c_str(), &before) == 0 && S_ISREG(before.st_mode) &&
                         sameFile(before, status_);
  if (::rename(oldScratch.c_str(), backup_.c_str()) != 0) {
    const int error = errno;
    const std::string kept = oldScratch;
    oldScratch.clear();  // the only name the old file may have now: never removed
    return afterChange(failedCall(name_, FileStep::replace,
                                  "the change is made, but the old file could not be kept as " +
                                      backup_ + " (it is kept as " + kept + "; rename it to " +
                                      backup_ + " to keep it as the backup)",
                                  error));
  }
  // Where NAME~ already was a name of the old file, rename(2) left both names: the scratch one
  // goes. Otherwise the scratch name is NAME~ now.
  if (!wasBackup) oldScratch.clear();
  // Until the folder is on the disk, a crash may still bring back the old file, whole.
  if (!posix_io::syncFolderOf(target_.c_str())) {
    return afterChange(failedCall(
        name_, FileStep::sync,
        "the change is made, but its folder could not be synced, so a crash may still undo it",
        errno));
  }
  return {};
}

FileFailure RecordFileRewrite::afterChange(FileFailure failure) const {
  failure.changeMade = true;
  return failure;
}

FileResult<void> RecordFileRewrite::checkBackupName() {
  struct stat there;
  if (::lstat(backup_.c_str(), &there) != 0) {
    if (errno == ENOENT) return {};
    return failedCall(name_, FileStep::replace, "cannot keep the old file as " + backup_, errno);
  }
  if (S_ISDIR(there.st_mode)) {
    return failedCall(name_, FileStep::replace, "cannot keep the old file as " + backup_, EISDIR);
  }
  // Another user's file is not this change's to replace, even where it may be.
  if (there.st_uid != ::geteuid() && there.st_uid != status_.st_uid) {
    return refusal(name_, FileStep::replace,
                   "cannot keep the old file as " + backup_ + ": that name holds a file of " +
                       file_protection::accountName(there.st_uid) +
                       ", which is not replaced; ask " +
                       file_protection::accountName(there.st_uid) +
                       " to move it away, or move the data file to a "
                       "folder of its own",
                   EPERM);
  }
  return {};
}

FileResult<void> RecordFileRewrite::writeNewFile(int out, const KeepRecord& keep) {
  const std::unique_ptr<char[]> buffer(new char[kBufferRecords * recordSize_]);
  for (std::uint64_t first = 0; first < records_; first += kBufferRecords) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBufferRecords, records_ - first));
    if (!posix_io::readAt(fd_.get(), buffer.get(), count * recordSize_,
                          static_cast<off_t>(first * recordSize_))) {
      return failedCall(name_, FileStep::read, "reading it", errno);
    }
    // The records kept close up at the front of the buffer.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      char* record = buffer.get() + i * recordSize_;
      const RecordKept fate = keep(first + i, record);
      if (!fate) return fate.failure();
      if (!*fate) continue;
      if (kept != i) std::memmove(buffer.get() + kept * recordSize_, record, recordSize_);
      ++kept;
    }
    if (!posix_io::writeAll(out, buffer.get(), kept * recordSize_)) {
      return failedCall(name_, FileStep::write, "writing the new file", errno);
    }
  }
  return {};
}

FileResult<void> RecordFileRewrite::keepIdentity(int out) {
  return file_protection::copyProtection(fd_.get(), status_, out, name_);
}

FileResult<void> RecordFileRewrite::bringBackBackup(int backupFd, const struct stat& backupStatus,
                                                    std::uint64_t changed,
                                                    std::uint64_t storedSince) {
  const std::uint64_t backupRecords =
      static_cast<std::uint64_t>(backupStatus.st_size) / recordSize_;
  // The exchange brings the backup back as it is, its owner, mode and attributes too: only when
  // they are the file's own, so that an undo never widens who may read or write it.
  const auto attributes = file_protection::keptAttributes(fd_.get());
  const auto backupAttributes = file_protection::keptAttributes(backupFd);
  if (!attributes || !backupAttributes) {
    return failedCall(name_, FileStep::read,
                      "cannot read the extended attributes of it or its backup", errno);
  }
  const bool sameProtection =
      backupStatus.st_uid == status_.st_uid && backupStatus.st_gid == status_.st_gid &&
      (backupStatus.st_mode & 07777) == (status_.st_mode & 07777) && attributes == backupAttributes;
  if (storedSince > 0 || !sameProtection) {
    // The backup's videos and, after them, those stored since the change (none leaves the
    // collection), in a file with the file's owner, mode and attributes.
    FileResult<NewFile> created = createNewFile();
    if (!created) return created.failure();
    NewFile& file = *created;
    const NewFileCleanup cleanup{file.fd, file.scratch, true};
    if (FileResult<void> kept = keepIdentity(file.fd); !kept) return kept;
    if (!posix_io::copyBytes(backupFd, 0, file.fd, backupRecords * recordSize_, stop_) ||
        !posix_io::copyBytes(fd_.get(), static_cast<off_t>(changed * recordSize_), file.fd,
                             storedSince * recordSize_, stop_)) {
      return failedCall(name_, FileStep::write, "writing the new file", errno);
    }
    return putInPlace(file);
  }
  // The file that leaves the name tells how to come back to it: undo undoes itself.
  const std::optional<ChangeNote> note = noteOf(backupFd, backupStatus, recordSize_);
  if (!note) return failedCall(name_, FileStep::read, "reading the backup " + backup_, errno);
  writeChangeNote(fd_.get(), *note);
  if (stop_.stopRequested()) {
    return failedCall(name_, FileStep::replace,
                      "cannot put the backup " + backup_ + " in its place", EINTR);
  }
  const auto exchange = [&] {
    return ::renameat2(AT_FDCWD, target_.c_str(), AT_FDCWD, backup_.c_str(), RENAME_EXCHANGE) == 0;
  };
  if (!exchange()) {
    return failedCall(name_, FileStep::replace,
                      "cannot put the backup " + backup_ + " in its place", errno);
  }
  // Only another program that ignores the lock could have put something else at the backup's
  // name since it was checked: that goes back where it was, and nothing is undone.
  struct stat now;
  if (::lstat(target_.c_str(), &now) != 0 || !sameFile(now, backupStatus)) {
    if (!exchange()) {
      return failedCall(name_, FileStep::replace,
                        "the backup " + backup_ +
                            " was replaced meanwhile, and the exchange could not be taken back",
                        errno);
    }
    return refusal(name_, FileStep::replace,
                   "the backup " + backup_ + " was replaced while it was brought back");
  }
  replaced_ = true;
  newFile_ = identityOf(now);
  // Until the folder is on the disk, a crash may bring back either file at either name.
  if (!posix_io::syncFolder(posix_io::folderOfPath(target_).c_str())) {
    return afterChange(failedCall(
        name_, FileStep::sync,
        "the backup is back in place, but its folder could not be synced, so a crash may still "
        "undo it",
        errno));
  }
  return {};
}
