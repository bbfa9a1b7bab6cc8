// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Changes a record file by putting a new file in its place, whole: the one way to edit or
// remove a record, or to add an import's records, that survives a crash or a kill at any moment,
// since the format has no room for a change in place and nothing beside the file may say what
// is part of it.
//
// The order of writes and syncs, under the write lock of the file at the name from the first
// read to the last sync, once the file is recognised as a record file:
//   1. the new file is written in the same folder as a file with no name (O_TMPFILE; where the
//      file system has none, under a fresh name ending in ".tmp-XXXXXX", made with O_EXCL),
//      given the old one's permission bits and, where the user may keep them, its owner and
//      group, and synced;
//   2. the old file gets a second name, the backup NAME~: linked under a fresh scratch name,
//      then renamed over whatever was at NAME~ (a link there is replaced, never followed);
//   3. the new file is linked under a fresh scratch name and renamed over NAME, and the folder
//      is synced. This rename is the change.
// A crash, a power cut or a kill at any moment leaves NAME as the old file or the new one, never
// a mix. A kill in the moment between a scratch name's link and its rename leaves that name
// beside the file; no writer removes a file it did not just make, so that nothing another user
// put there is lost. A symbolic link stays a link: the file it leads to is the one replaced, in
// its own folder, and its backup lies beside it. Other names of the file (hard links) keep the
// old file.
//
// Writers that follow the lock (FileMgr, BatchAppend) and opened the old file while this held
// it find the new one at the name once they have the lock, and append there. A reader that has
// the old file open goes on reading it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "storage/backup_restore.h"
#include "storage/file_descriptor.h"
#include "storage/file_failure.h"
#include "storage/record_file_io.h"

class RecordFileRewrite {
 public:
  // Opens the regular file `name` (links followed; it must exist and be readable and writable by
  // the user, as for an append), takes the write lock of the file at the name, waiting at most
  // `wait`, recognises it as a record file, as every writer does (storage/writer_start.h), and
  // measures it.
  static FileResult<RecordFileRewrite> open(
      const char* name, std::size_t recordSize,
      std::chrono::milliseconds wait = record_file_io::kLockWait);
  RecordFileRewrite(RecordFileRewrite&&) noexcept = default;
  RecordFileRewrite& operator=(RecordFileRewrite&&) = delete;
  // Releases the lock (before the file is closed: lock_ is declared after fd_); a replace() not
  // done changes nothing.
  ~RecordFileRewrite() = default;

  // Whole records in the file; bytes after the last one (a torn tail) are no record.
  std::uint64_t recordCount() const { return records_; }

  // Copies record `index` (from 0, below recordCount()) to `record`; fails on a read error.
  FileResult<void> read(std::uint64_t index, void* record) const;

  // Writes the new file from the old one's whole records in order: each is handed to `keep`
  // with its index, may be changed there in place, and goes into the new file when `keep`
  // returns true; then the `appendedRecords` records at `appended` (new videos) follow them. A
  // torn tail is not carried over. Then puts the new file in place as above.
  // On a failure, or when `keep` throws (to give the change up; that goes on to the caller),
  // before the new file is renamed into place the scratch file is removed and the file is
  // unchanged (its backup may then already be the file as it is).
  FileResult<void> replace(const std::function<bool(std::uint64_t index, void* record)>& keep,
                           const void* appended = nullptr, std::size_t appendedRecords = 0);

  // Puts in place a new file of the old one's whole records followed by the `bytes` bytes of
  // the file open at `staged` from its first byte (an import's records), as replace() does; the
  // records are copied by copy_file_range where the file system can. A torn tail is not carried
  // over. Where the file has no records and `stagedHasNoName` says that `staged` is a file of
  // record_file_io::openUnnamedFile in the file's folder, `staged` itself becomes the new file.
  // Fails, in errno EINTR's words once record_file_io::cancelLockWaits was called (a stop), with
  // the file unchanged.
  FileResult<void> appendFrom(int staged, std::uint64_t bytes, bool stagedHasNoName);

  // Where the old file is kept once replace() or appendFrom() is done.
  const std::string& backupName() const { return backup_; }
  // Whether the new file is in place: after a failure, whether the change was made all the same
  // (only its folder's sync failed).
  bool replaced() const { return replaced_; }
  // The new file once it is in place, as it was then: for whoever later needs to know whether
  // the file at the name is still the one this wrote (another writer's append grows it, another
  // replacement is another file).
  const std::optional<RecordFileIdentity>& newFile() const { return newFile_; }

 private:
  static constexpr std::size_t kBufferRecords = 8192;

  // The file that takes the old one's place: open at `fd`, and named `scratch` once it has a
  // name beside the old one.
  struct NewFile {
    int fd = -1;
    std::string scratch;
  };
  RecordFileRewrite(const char* name, std::size_t recordSize);
  FileResult<NewFile> createNewFile();
  FileResult<void> putInPlace(NewFile& file);
  FileResult<void> writeNewFile(int out, const std::function<bool(std::uint64_t, void*)>& keep);
  FileResult<void> keepOwnerAndMode(int out);
  FileResult<void> keepBackup();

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
};
