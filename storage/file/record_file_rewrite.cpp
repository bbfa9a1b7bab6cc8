// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/record_file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>  // renameat2
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "posix/file_calls.h"
#include "posix/interrupted_call.h"
#include "posix/open_error.h"
#include "storage/file/change_note.h"
#include "storage/file/file_identity.h"
#include "storage/file/record_file_recognition.h"
#include "storage/file/writer_start.h"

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

// The name of a user, or with `group` of a group, for messages; its number where it has none.
std::string accountName(unsigned id, bool group) {
  char buffer[4096];
  struct passwd user;
  struct passwd* foundUser = nullptr;
  struct group team;
  struct group* foundGroup = nullptr;
  if (group && ::getgrgid_r(id, &team, buffer, sizeof buffer, &foundGroup) == 0 && foundGroup) {
    return foundGroup->gr_name;
  }
  if (!group && ::getpwuid_r(id, &user, buffer, sizeof buffer, &foundUser) == 0 && foundUser) {
    return foundUser->pw_name;
  }
  return (group ? "group " : "user ") + std::to_string(id);
}

std::string userName(uid_t uid) {
  return accountName(uid, false);
}

// The names of the extended attributes of the file open at `fd` that this user may see; none
// where the file system keeps none. False with errno on a failure.
bool attributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grown meanwhile
    if (got < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::string name(list.c_str() + at);
      at += name.size() + 1;
      if (!name.empty()) names.push_back(name);
    }
    return true;
  }
}

// The value of the attribute `name` of the file open at `fd`. False with errno on a failure.
bool attributeValue(int fd, const std::string& name, std::string& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    value.resize(static_cast<std::size_t>(got));
    return true;
  }
}

// The extended attributes of the file open at `fd` that a change keeps, by name; empty when
// they cannot be read.
std::optional<std::vector<std::pair<std::string, std::string>>> keptAttributes(int fd) {
  std::vector<std::string> names;
  if (!attributeNames(fd, names)) return std::nullopt;
  std::sort(names.begin(), names.end());
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string& name : names) {
    if (name == kChangeNoteAttribute) continue;
    std::string value;
    if (!attributeValue(fd, name, value)) return std::nullopt;
    kept.emplace_back(name, value);
  }
  return kept;
}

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
  rewrite.sweepScratchNames();
  return rewrite;
}

void RecordFileRewrite::sweepScratchNames() {
  const std::string folder = posix_io::folderOfPath(target_);
  const std::string base = posix_io::nameOfPath(target_);
  const std::string backupBase = base + "~";
  DIR* const entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  struct stat backup;
  const bool hasBackup = ::lstat(backup_.c_str(), &backup) == 0 && S_ISREG(backup.st_mode);
  std::vector<std::string> swept;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    const bool newFile = posix_io::isFreshNameOf(name, base);
    if (!newFile && !posix_io::isFreshNameOf(name, backupBase)) continue;
    const std::string path = folder + "/" + name;
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid()) {
      continue;  // another user's, or no file of ours
    }
    // A second name of the file or of its backup loses nothing when it goes.
    if (status.st_nlink > 1 &&
        (sameFile(status, status_) || (hasBackup && sameFile(status, backup)))) {
      swept.push_back(path);
      continue;
    }
    // A new file that never took the name: only its own name, whole records, a record file.
    if (!newFile || status.st_nlink != 1 || status.st_size == 0 ||
        status.st_size % static_cast<off_t>(recordSize_) != 0) {
      continue;
    }
    const FileDescriptor opened(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat openedStatus;
    if (opened.get() >= 0 && ::fstat(opened.get(), &openedStatus) == 0 &&
        sameFile(openedStatus, status) && !notRecordFileReason(opened.get())) {
      swept.push_back(path);
    }
  }
  ::closedir(entries);
  for (const std::string& path : swept) ::unlink(path.c_str());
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

FileResult<void> RecordFileRewrite::replace(const std::function<bool(std::uint64_t, void*)>& keep,
                                            const void* appended, std::size_t appendedRecords) {
  return writeAndPutInPlace(keep, appended, appendedRecords, false);
}

FileResult<void> RecordFileRewrite::replaceKeepingCollection(
    const std::function<bool(std::uint64_t, void*)>& keep, const void* appended,
    std::size_t appendedRecords) {
  return writeAndPutInPlace(keep, appended, appendedRecords, true);
}

FileResult<void> RecordFileRewrite::writeAndPutInPlace(
    const std::function<bool(std::uint64_t, void*)>& keep, const void* appended,
    std::size_t appendedRecords, bool mustBeCollection) {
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
                       userName(there.st_uid) + ", which is not replaced; ask " +
                       userName(there.st_uid) +
                       " to move it away, or move the data file to a "
                       "folder of its own",
                   EPERM);
  }
  return {};
}

FileResult<void> RecordFileRewrite::writeNewFile(
    int out, const std::function<bool(std::uint64_t, void*)>& keep) {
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
      if (!keep(first + i, record)) continue;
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
  // Only root may give a file away, and only to a group of one's own: a file that cannot keep
  // its owner and group is not this user's to replace, as the new one would be the user's.
  if (::fchown(out, status_.st_uid, status_.st_gid) != 0) {
    return refusal(name_, FileStep::write,
                   "cannot keep its owner and group, " + userName(status_.st_uid) + ":" +
                       accountName(status_.st_gid, true) +
                       ", for the file put in its place; only its owner, in that group, or "
                       "root may change it",
                   errno);
  }
  // After the owner: a change of owner may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(out, status_.st_mode & 07777) != 0) {
    return failedCall(name_, FileStep::write,
                      "cannot give the new file the permissions of the old one", errno);
  }
  if (FileResult<void> kept = keepAttributes(out); !kept) return kept;
  // An ACL set carries the permission bits with it; the set-ID bits must be as they were too.
  struct stat now;
  if (::fstat(out, &now) != 0) {
    return failedCall(name_, FileStep::write, "measuring the new file", errno);
  }
  if ((now.st_mode & 07777) != (status_.st_mode & 07777) &&
      (::fchmod(out, status_.st_mode & 07777) != 0 || ::fstat(out, &now) != 0 ||
       (now.st_mode & 07777) != (status_.st_mode & 07777))) {
    return refusal(name_, FileStep::write,
                   "cannot give the new file the permissions of the old one", EPERM);
  }
  return {};
}

FileResult<void> RecordFileRewrite::keepAttributes(int out) {
  std::vector<std::string> old, fresh;
  if (!attributeNames(fd_.get(), old)) {
    return failedCall(name_, FileStep::write, "cannot read its extended attributes", errno);
  }
  if (!attributeNames(out, fresh)) {
    return failedCall(name_, FileStep::write, "cannot read the extended attributes of the new file",
                      errno);
  }
  const std::set<std::string> kept(old.begin(), old.end());
  // What the folder gives a new file (a default ACL) and the old one had not.
  for (const std::string& name : fresh) {
    if (kept.count(name) == 0 && ::fremovexattr(out, name.c_str()) != 0) {
      return failedCall(
          name_, FileStep::write,
          "cannot leave out the attribute " + name + " that its folder gives a new file", errno);
    }
  }
  std::string value, there;
  for (const std::string& name : old) {
    if (name == kChangeNoteAttribute) continue;  // it tells of this file's own change
    if (!attributeValue(fd_.get(), name, value)) {
      return failedCall(name_, FileStep::write, "cannot read its extended attribute " + name,
                        errno);
    }
    if (attributeValue(out, name, there) && there == value) continue;
    if (::fsetxattr(out, name.c_str(), value.data(), value.size(), 0) != 0) {
      return failedCall(
          name_, FileStep::write,
          "cannot keep its extended attribute " + name + " for the file put in its place", errno);
    }
  }
  return {};
}

FileResult<void> RecordFileRewrite::bringBackBackup(int backupFd, const struct stat& backupStatus,
                                                    std::uint64_t changed,
                                                    std::uint64_t storedSince) {
  const std::uint64_t backupRecords =
      static_cast<std::uint64_t>(backupStatus.st_size) / recordSize_;
  // The exchange brings the backup back as it is, its owner, mode and attributes too: only when
  // they are the file's own, so that an undo never widens who may read or write it.
  const auto attributes = keptAttributes(fd_.get());
  const auto backupAttributes = keptAttributes(backupFd);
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
