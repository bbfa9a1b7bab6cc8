// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Appends many records to a record file as one unit: all of them, or none.
//
// The records are first staged in a scratch file with no name in the record file's folder (so
// that memory stays small whatever the batch's size), with no lock held: a batch may be filled
// as slowly as its input comes, and no writer waits for it meanwhile. The commit then puts a new
// file of the old one's records and the batch in place of the old one, as an edit or a delete
// does: steps 1, 2 and 5 to 8 of the commit order (storage/file/record_file_rewrite.h). By I1, a
// kill, a crash or a power cut at any moment before 7 leaves the file as it was, for every reader
// and writer; the scratch file has no name (where the file system has no unnamed files, its fresh
// name is removed as soon as it is open), so nothing is left beside it for anyone to trust.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "posix/file_descriptor.h"
#include "posix/stop_token.h"
#include "storage/file/file_failure.h"

class BatchAppend {
 public:
  // Opens `name` as FileMgr::openWrite does, creating it (0666 less the umask, its folder
  // synced) when it is missing and never truncating it; refuses anything but a regular file
  // without waiting on it, and a file that is not a record file (it is judged again at the
  // commit); then makes the scratch file for the records. Takes no lock. A file it created
  // stays, empty, when it fails. `stop` is the commit's (below).
  static FileResult<BatchAppend> open(const char* name, std::size_t recordSize,
                                      StopToken stop = {});
  // A batch not committed changes nothing: its records go with the scratch file.
  BatchAppend(BatchAppend&&) noexcept = default;
  BatchAppend& operator=(BatchAppend&&) = delete;

  // Adds one record of `recordSize` bytes. Fails when a full buffer cannot be written to the
  // scratch file; the batch is then lost.
  FileResult<void> add(const void* record);
  // Hands every record added so far to `each`, in order, read back from the scratch file (valid
  // during the call). Fails when they cannot be read or written.
  FileResult<void> readBack(const std::function<void(const void* record)>& each);
  // Takes the records at `positions` (counted from 0 in the order they were added; ascending,
  // each once) out of the batch. On a failure the batch is lost.
  FileResult<void> leaveOut(const std::vector<std::uint64_t>& positions);
  // Puts the file with the batch in place, waiting at most record_file_io::kLockWait for another
  // writer's lock; an empty batch changes nothing. On a failure the file is as it was: among
  // others when another writer keeps its lock, the file is no longer a record file, the disk is
  // full, or a stop was asked of the token meanwhile ("Interrupted system call"); unless the
  // failure's changeMade says the records are stored and only a step after that failed.
  FileResult<void> commit();

  // Where the old file is kept once commit() is done.
  const std::string& backupName() const { return backup_; }
  // How many records the batch holds.
  std::uint64_t recordCount() const { return records_; }

 private:
  static constexpr std::size_t kBufferRecords = 8192;

  BatchAppend(const char* name, std::size_t recordSize, StopToken stop);
  FileResult<void> writeBuffer();
  // The failures of the scratch file, in errno's words.
  FileFailure writingFailed() const;
  FileFailure readingBackFailed() const;

  std::string name_;
  std::size_t recordSize_;
  FileDescriptor staged_;  // the scratch file
  bool stagedHasNoName_ = false;
  std::uint64_t records_ = 0;
  std::string backup_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  StopToken stop_;
};

// For a caller whose batch may create its file: no entry at all at `name`, not even a symbolic
// link (whose target opening it would create). Asked before BatchAppend::open.
bool hasNoEntry(const char* name);

// Takes away the record file `name` that the caller's batch created and, failing, left empty (its
// records were only staged): only while it is still the file at the name, empty, and no other
// writer holds its lock (not waited for). A file that cannot be opened, or that another writer is
// using or has written to meanwhile, stays; nothing is reported.
void removeIfEmpty(const char* name);
