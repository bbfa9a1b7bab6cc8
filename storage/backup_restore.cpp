// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/backup_restore.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/file_descriptor.h"
#include "storage/interrupted_call.h"
#include "storage/open_error.h"
#include "storage/record_file_recognition.h"
#include "storage/writer_start.h"

namespace io = record_file_io;

namespace {

// Opens the backup itself, never what a link there leads to, and checks that it is a record
// file. Gives its status; failures in the words of `name`, the file whose backup it is.
FileResult<struct stat> checkedBackup(const char* name, const std::string& backup,
                                      FileDescriptor& held) {
  struct stat status;
  if (::lstat(backup.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return refusal(name, FileStep::open, "there is no backup " + backup + " to go back to",
                     ENOENT);
    }
    return failedCall(name, FileStep::open, "cannot look at the backup " + backup, errno);
  }
  if (S_ISLNK(status.st_mode)) {
    return refusal(name, FileStep::open,
                   "the backup " + backup + " is a symbolic link, not a file");
  }
  if (!S_ISREG(status.st_mode)) {
    return refusal(name, FileStep::open,
                   "the backup " + backup + ": " + notRegularFileText(status.st_mode));
  }
  held.reset(retryInterrupted(
      [&] { return ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
  if (held.get() < 0) {
    return failedCall(name, FileStep::open, "cannot open the backup " + backup, errno);
  }
  struct stat opened;
  if (::fstat(held.get(), &opened) != 0) {
    return failedCall(name, FileStep::open, "cannot measure the backup " + backup, errno);
  }
  if (!S_ISREG(opened.st_mode) || !sameFile(opened, status)) {
    return refusal(name, FileStep::open, "the backup " + backup + " changed while it was opened");
  }
  if (const auto reason = notRecordFileReason(held.get())) {
    return refusal(name, FileStep::recognition,
                   "the backup " + backup + ": " + notRecordFileText(*reason));
  }
  return opened;
}

bool exchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace

std::string backupNameOf(const char* name) {
  const std::string target = io::pathOfFile(name);
  return (target.empty() ? std::string(name) : target) + "~";
}

FileResult<RecordFileIdentity> restoreBackup(const char* name,
                                             const std::optional<RecordFileIdentity>& expected,
                                             std::chrono::milliseconds wait, StopToken stop) {
  // Opened for writing, though only locked: a file the user may not write is not the user's to
  // put another in place of, as for an edit.
  const FileDescriptor current(io::openRegular(name, O_RDWR));
  if (current.get() < 0) return openForWritingFailure(name, errno);
  std::optional<io::WriteLock> lock;
  if (FileResult<void> begun = beginWriting(current.get(), name, O_RDWR, lock, wait, stop);
      !begun) {
    return begun.failure();
  }
  struct stat locked;
  if (::fstat(current.get(), &locked) != 0) {
    return failedCall(name, FileStep::open, "cannot measure it", errno);
  }
  if (expected && !(identityOf(locked) == *expected)) {
    return refusal(name, FileStep::recognition,
                   "it has been changed since, by another program or another change; going "
                   "back would lose that change");
  }
  // The names exchanged are the file's own and its backup's, beside it, wherever a link leads.
  const std::string target = io::pathOfFile(name);
  struct stat atTarget;
  if (target.empty() || ::stat(target.c_str(), &atTarget) != 0 || !sameFile(atTarget, locked)) {
    return refusal(name, FileStep::open, "its symbolic link changed while it was opened");
  }
  const std::string backup = target + "~";
  FileDescriptor backupFile;
  const FileResult<struct stat> restored = checkedBackup(name, backup, backupFile);
  if (!restored) return restored.failure();
  if (sameFile(*restored, locked)) {
    return refusal(name, FileStep::open,
                   "the backup " + backup + " is the file itself, under a second name");
  }
  if (!exchange(target, backup)) {
    return failedCall(name, FileStep::replace, "cannot put the backup " + backup + " in its place",
                      errno);
  }
  // Only another program that ignores the lock could have put something else at the backup's
  // name since it was checked: that goes back where it was, and nothing is undone.
  struct stat now;
  if (::lstat(target.c_str(), &now) != 0 || !sameFile(now, *restored)) {
    if (!exchange(target, backup)) {
      return failedCall(name, FileStep::replace,
                        "the backup " + backup +
                            " was replaced meanwhile, and the exchange could "
                            "not be taken back",
                        errno);
    }
    return refusal(name, FileStep::replace,
                   "the backup " + backup + " was replaced while it was brought back");
  }
  // Until the folder is on the disk, a crash may bring back either file at either name.
  if (!io::syncFolder(io::folderOfPath(target).c_str())) {
    return failedCall(name, FileStep::sync,
                      "the backup is back in place, but its folder could not be synced", errno);
  }
  return identityOf(*restored);
}
