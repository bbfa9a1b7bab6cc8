// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/backup_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/file_calls.h"
#include "posix/file_descriptor.h"
#include "posix/interrupted_call.h"
#include "posix/open_error.h"
#include "storage/file/change_note.h"
#include "storage/file/record_file_recognition.h"
#include "storage/file/record_file_rewrite.h"
#include "storage/record/selection.h"

namespace {

// Opens the backup itself, never what a link there leads to, and checks that it is a record
// file. Gives its status; failures in the words of `name`, the file whose backup it is.
FileResult<struct stat> checkedBackup(const char* name, const std::string& backup,
                                      FileDescriptor& held) {
  struct stat status;
  // lstat describes a link itself rather than its target, so the link test below can work. The
  // status is kept to be compared with the file that is really opened.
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
  // The name may change hands between lstat and open: O_NOFOLLOW makes the open fail on a link put
  // there meanwhile, and O_NONBLOCK keeps a FIFO from holding the open up until a writer comes.
  held.reset(retryInterrupted(
      [&] { return ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); }));
  if (held.get() < 0) {
    return failedCall(name, FileStep::open, "cannot open the backup " + backup, errno);
  }
  struct stat opened;
  if (::fstat(held.get(), &opened) != 0) {
    return failedCall(name, FileStep::open, "cannot measure the backup " + backup, errno);
  }
  // The checks above were of the name, this one is of the descriptor. From here on the descriptor
  // stands for the backup, whatever happens to the name.
  if (!S_ISREG(opened.st_mode) || !sameFile(opened, status)) {
    return refusal(name, FileStep::open, "the backup " + backup + " changed while it was opened");
  }
  if (const auto reason = notRecordFileReason(held.get())) {
    return refusal(name, FileStep::recognition,
                   "the backup " + backup + ": " + notRecordFileText(*reason));
  }
  return opened;
}

}  // namespace

std::string backupNameOf(const char* name) {
  // When no path can be found for the name, the backup is named after the name as given; otherwise
  // a link's backup lies beside the file it leads to.
  const std::string target = posix_io::pathOfFile(name);
  return (target.empty() ? std::string(name) : target) + "~";
}

// Opens the rewrite first, then checks the backup, its owner and its note in turn, and changes
// something only in bringBackBackup. Each refusal before that returns with both names untouched.
FileResult<RestoredBackup> restoreBackup(const char* name, std::chrono::milliseconds wait,
                                         StopToken stop) {
  // Opened for writing, though only locked: a file the user may not write is not the user's to
  // put another in place of, as for an edit.
  FileResult<RecordFileRewrite> rewrite =
      RecordFileRewrite::open(name, sizeof(Selection), wait, stop);
  if (!rewrite) return rewrite.failure();
  const RecordFileIdentity current = rewrite->oldFile();
  const std::string& backup = rewrite->backupName();
  FileDescriptor backupFile;
  const FileResult<struct stat> restored = checkedBackup(name, backup, backupFile);
  if (!restored) return restored.failure();
  // A hard link passes every check in checkedBackup, being a regular file with valid records.
  // Inode and device together show that both names lead to one file, so there would be nothing
  // older to go back to.
  if (restored->st_ino == current.inode && restored->st_dev == current.device) {
    return refusal(name, FileStep::open,
                   "the backup " + backup + " is the file itself, under a second name");
  }
  if (restored->st_uid != rewrite->owner()) {
    return refusal(name, FileStep::open,
                   "the backup " + backup +
                       " does not belong to the file's owner, so it is not brought back; look "
                       "at it with list, and move it away if it is not the file's old videos");
  }
  // What has been stored at the name since the change, by its note.
  const std::string compare = "; nothing is undone: compare `video-records-cli list " +
                              std::string(name) + "` with `list " + backup +
                              "` and copy back by hand what you want to keep";
  // Read through the descriptor that was checked, not by name, so the note belongs to the same
  // file whose records would come back.
  const std::optional<ChangeNote> note = readChangeNote(backupFile.get());
  if (!note) {
    return refusal(name, FileStep::recognition,
                   "the backup " + backup +
                       " holds no note of the change that followed it (it was made by another "
                       "program or an earlier version, or on a file system without extended "
                       "attributes), so there is no telling which videos were stored since" +
                       compare);
  }
  const std::uint64_t records = rewrite->recordCount();
  // The note names the file that the change put in place. An equal record count would not be
  // enough: another file at the name has another inode or device and is refused here.
  if (note->device != current.device || note->inode != current.inode) {
    return refusal(name, FileStep::recognition,
                   "it is not the file that the change after " + backup +
                       " put in place (another program or change replaced it since)" + compare);
  }
  // The right file may still have been altered in place, so its contents are held against the note
  // too. This has to come before the subtraction below.
  if (!rewrite->beginsAsNoted(*note)) {
    return refusal(name, FileStep::recognition,
                   "it was changed otherwise than by storing videos since the change after " +
                       backup + " (it holds " + std::to_string(records) +
                       " records, the change left " + std::to_string(note->records) + ")" +
                       compare);
  }
  // The counts are unsigned, so a file with fewer records than noted would wrap to a huge number;
  // the check above must have refused it. With 12 records now and 10 in the note, 2 were stored
  // since and are kept; with 10 and 10 it is 0 and the two files only change names.
  const std::uint64_t since = records - note->records;
  if (FileResult<void> brought =
          rewrite->bringBackBackup(backupFile.get(), *restored, note->records, since);
      !brought) {
    return brought.failure();
  }
  // Read only after bringBackBackup has succeeded, since newFile() is dereferenced without a test.
  const RecordFileIdentity now = *rewrite->newFile();
  // The count comes from the new file's size, and the division drops a part record at the end. A
  // backup of 7 whole records with 2 stored since gives 9.
  return RestoredBackup{now, static_cast<std::uint64_t>(now.size) / sizeof(Selection), since};
}
