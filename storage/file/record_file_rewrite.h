// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Changes a record file by putting a new file in its place, whole: the one way to edit or
// remove a record, or to add an import's records, that survives a crash or a kill at any moment,
// since the format has no room for a change in place and nothing beside the file may say what
// is part of it.
//
// The commit order. Every writer of a record file takes its steps in this order; the other
// headers refer to them by number. An append in place (FileMgr) takes 1 to 4; a replace (this
// class: an edit, a delete, BatchAppend's import, the backup's restore with videos stored since)
// takes 1, 2 and 5 to 8; the backup's plain restore (storage/file/backup_restore.h) takes 1 and 2,
// then exchanges NAME and NAME~ in one rename in place of 5 to 8 and syncs their folder.
//   1. The lock: the write lock of the file now at the name (record_file_io::lockFileAtName),
//      held from the first read to the last sync. A replace may have put a new file at the name
//      while this writer waited: it then opens that one and takes its lock instead. A replace
//      then removes the scratch names that an earlier replace of this file, killed, left (see
//      I2).
//   2. Recognition: under the lock, the file is recognised as a record file
//      (storage/file/record_file_recognition.h). Nothing is changed in a file that is not one,
//      whatever its name.
//   3. The torn tail: the bytes after the last whole record, which 2 has made sure can only be a
//      record of ours cut short, are cut off (record_file_io::dropTornTail), so that the append
//      starts on a record boundary.
//   4. The append: one write(2) of the record at the end, then fdatasync. A write that fails or
//      does not reach the disk is cut back to where 3 left the file.
//   5. The new file: written in the same folder as a file with no name (O_TMPFILE; where the
//      file system has none, under a fresh name ending in ".tmp-XXXXXX", made with O_EXCL), from
//      the old file's whole records (a torn tail is not carried over) and those added, given the
//      old one's owner, group, permission bits and extended attributes (its ACL among them), and
//      fsynced.
//   6. The names: NAME~ is looked at (a folder there, or a file of another user, refuses the
//      change); the new file is linked under a fresh scratch name beside NAME ("NAME.tmp-XXXXXX")
//      and the old file under one beside NAME~ ("NAME~.tmp-XXXXXX"). A stop is heard last.
//   7. The change: the new file's scratch name is renamed over NAME. From here the change is
//      made, whatever fails after it.
//   8. The backup: the old file gets the note of the change (storage/file/change_note.h), its
//      scratch name is renamed over whatever was at NAME~ (a link there is replaced, never
//      followed), and the folder is synced.
// What the order keeps:
//   I1. A crash, a power cut or a kill at any moment leaves NAME as the old file or the new one,
//       never a mix; an append leaves at most one torn tail, which the next append drops (3).
//   I2. Nothing beside the file takes part: no other file can make a writer cut or hide a
//       record, and no writer removes a file it did not make. A kill between a scratch name's
//       link and its rename leaves that name beside the file; the next replace of the file
//       removes it when it is the user's own and only a name (a second name of NAME or NAME~),
//       or a new file of whole records that never took the name (a "NAME.tmp-" name alone),
//       and leaves any other as it is.
//   I3. A writer that opened the old file and waited for its lock finds the new file at the name
//       once it has the lock (1), and writes there. A reader that has the old file open goes on
//       reading it.
//   I4. A symbolic link stays a link: the file it leads to is the one replaced, in its own
//       folder, and its backup lies beside it. Other names of the file (hard links) keep the old
//       file.
//   I5. A stop asked of the writer's StopToken is heard in the wait of 1, between the pieces of
//       appendFrom's copy in 5 and at the end of 6; the file is then as it was. After 7 the
//       change is made, and a stop changes nothing.
//   I6. The backup is replaced only by a change that is made. A change that is stopped or fails
//       before 7 leaves NAME and NAME~ exactly as they were, bytes and identity (its own scratch
//       names come and go). Once 8 is done, NAME~ is the file as it was just before the change.
//       A failure between 7 and 8 leaves NAME~ as it was and the old file under its scratch
//       name, which is then never removed (it may hold the only copy of a video), and says so;
//       a failure of the folder's sync says that the change is made and not yet on the disk.
//   I7. The new file keeps the old one's identity: owner, group, mode, ACL and extended
//       attributes, all set before it has a name, or the change is refused and says which could
//       not be kept. A change never widens who may read or write the file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "posix/file_calls.h"
#include "posix/file_descriptor.h"
#include "storage/file/backup_restore.h"
#include "storage/file/change_note.h"
#include "storage/file/file_failure.h"
#include "storage/file/file_identity.h"
#include "storage/file/record_file_io.h"

class RecordFileRewrite {
 public:
  // What replace() does with one record of the old file, handed to the caller's pass with its
  // index (from 0) and changeable there in place: true puts it in the new file, false leaves it
  // out; a failure gives the change up, and replace() returns that failure with the file
  // unchanged.
  using RecordKept = FileResult<bool>;
  using KeepRecord = std::function<RecordKept(std::uint64_t index, void* record)>;

  // Opens the regular file `name` (links followed; it must exist and be readable and writable by
  // the user, as for an append), takes steps 1 and 2 above (storage/file/writer_start.h), waiting
  // at most `wait` for the lock, and measures the file; then removes the scratch names an earlier
  // replace of it left (I2). A failure for a stop asked of `stop` (I5) is in errno EINTR's
  // words.
  static FileResult<RecordFileRewrite> open(
      const char* name, std::size_t recordSize,
      std::chrono::milliseconds wait = record_file_io::kLockWait, StopToken stop = {});
  RecordFileRewrite(RecordFileRewrite&&) noexcept = default;
  RecordFileRewrite& operator=(RecordFileRewrite&&) = delete;
  // Releases the lock (before the file is closed: lock_ is declared after fd_); a replace() not
  // done changes nothing.
  ~RecordFileRewrite() = default;

  // Whole records in the file; bytes after the last one (a torn tail) are no record.
  std::uint64_t recordCount() const { return records_; }

  // Copies record `index` (from 0, below recordCount()) to `record`; fails on a read error.
  FileResult<void> read(std::uint64_t index, void* record) const;
  // Whether the file begins with the records `note` tells of, as the change that wrote the note
  // left them: at least note.records whole records, the last of them the one it digested
  // (lastRecordDigest in storage/file/change_note.h). False on a read error.
  bool beginsAsNoted(const ChangeNote& note) const;

  // Writes the new file from the old one's whole records in order: each is handed to `keep`
  // (see RecordKept); then the `appendedRecords` records at `appended` (new videos) follow
  // them. A torn tail is not carried over. Then steps 6 and 7 above put the new file in place.
  // On a failure, `keep`'s among them, before the new file is renamed into place the scratch
  // names are removed and the file and its backup are unchanged (I6). A failure after 7 has
  // changeMade set (replaced() too).
  FileResult<void> replace(const KeepRecord& keep, const void* appended = nullptr,
                           std::size_t appendedRecords = 0);
  // As replace(), and refused when the new file, as written, would not be recognised as a
  // record file (record_file_recognition.h), as after a delete of the good records of a mostly
  // damaged file: nothing could open it again. That refusal is at
  // FileStep::leavesNoCollection, taken before step 6, the file and its backup unchanged.
  FileResult<void> replaceKeepingCollection(const KeepRecord& keep, const void* appended = nullptr,
                                            std::size_t appendedRecords = 0);

  // Puts in place a new file of the old one's whole records followed by the `bytes` bytes of
  // the file open at `staged` from its first byte (an import's records), as replace() does; the
  // records are copied by copy_file_range where the file system can. A torn tail is not carried
  // over. Where the file has no records and `stagedHasNoName` says that `staged` is a file of
  // posix_io::openUnnamedFile in the file's folder, `staged` itself becomes the new file.
  // Fails, in errno EINTR's words for a stop (I5), with the file unchanged.
  FileResult<void> appendFrom(int staged, std::uint64_t bytes, bool stagedHasNoName);

  // The backup's restore (storage/file/backup_restore.h), once it has checked `backup` (open at
  // `backupFd`, with status `backupStatus`) against the note of the change and found that
  // `storedSince` records were stored at the name after the change's `changed` records. With
  // none, and the backup's owner, group, mode and attributes those of the file, NAME and NAME~
  // exchange names in one rename; otherwise a new file of the backup's whole records and those
  // stored since, with the file's owner, group, mode and attributes (I7), is put in place, as
  // replace() does. Either way the file that leaves the name becomes NAME~ with the note that
  // brings it back. Fails with the file and its backup as they were, unless changeMade says
  // otherwise.
  FileResult<void> bringBackBackup(int backupFd, const struct stat& backupStatus,
                                   std::uint64_t changed, std::uint64_t storedSince);

  // Where the old file is kept once replace() or appendFrom() is done.
  const std::string& backupName() const { return backup_; }
  // Whether the new file is in place: after a failure, whether the change was made all the same
  // (only the backup's rename or the folder's sync failed: changeMade).
  bool replaced() const { return replaced_; }
  // The new file once it is in place, as it was then: for whoever later needs to know whether
  // the file at the name is still the one this wrote (another writer's append grows it, another
  // replacement is another file).
  const std::optional<RecordFileIdentity>& newFile() const { return newFile_; }
  // The file at the name when it was opened, as it was then.
  RecordFileIdentity oldFile() const { return identityOf(status_); }
  // Its owner.
  uid_t owner() const { return status_.st_uid; }

 private:
  static constexpr std::size_t kBufferRecords = 8192;

  // The file that takes the old one's place: open at `fd`, and named `scratch` once it has a
  // name beside the old one.
  struct NewFile {
    int fd = -1;
    std::string scratch;
  };
  RecordFileRewrite(const char* name, std::size_t recordSize, StopToken stop);
  FileResult<void> writeAndPutInPlace(const KeepRecord& keep, const void* appended,
                                      std::size_t appendedRecords, bool mustBeCollection);
  FileResult<NewFile> createNewFile();
  FileResult<void> putInPlace(NewFile& file);
  FileResult<void> writeNewFile(int out, const KeepRecord& keep);
  FileResult<void> keepIdentity(int out);
  FileResult<void> checkBackupName();
  // The change is made: a failure from here says so.
  FileFailure afterChange(FileFailure failure) const;

  std::string name_;    // as the caller gave it, for the words of a failure
  std::string target_;  // the file's own path: the name given, or where its links lead
  std::string backup_;  // target_ + "~"
  std::size_t recordSize_;
  FileDescriptor fd_;
  std::optional<record_file_io::WriteLock> lock_;
  struct stat status_ {};
  std::uint64_t records_ = 0;
  bool replaced_ = false;
  std::optional<RecordFileIdentity> newFile_;
  StopToken stop_;
};
