// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Appends many records to a record file as one unit: all of them, or none.
//
// The file is opened as FileMgr::openWrite opens it and the records go on under the same write
// lock as FileMgr::writeRecord, through a buffer of fixed size, with one sync for the whole batch.
// A batch that is not committed, or whose commit fails, is cut off again: the file is left at
// its size before the batch. A rollback record (storage/rollback_record.h, which gives the order
// of the syncs) is on the disk before the first byte of the batch and goes with the commit, so
// that a kill, a crash or a power cut part way leaves the file as it was for every reader and
// writer of ours; the next writer cuts the part batch off.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "storage/record_file_io.h"

// What failed and why, as a sentence ("not a regular file", "writing: No space left on device").
class BatchAppendError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BatchAppend {
 public:
  // Opens `name` write-only for appending, creating it (0666 less the umask, its folder synced)
  // when it is missing and never truncating it; refuses anything but a regular file without
  // waiting on it; takes the write lock, waiting at most record_file_io::kLockWait for another
  // writer, on the file then at the name (a rewrite may have put a new one there meanwhile);
  // and cuts off the bytes after the last whole record of `recordSize` bytes (a torn tail),
  // which stays cut, after cutting off what an interrupted batch left; then writes the rollback
  // record. Throws BatchAppendError; a file it created then stays, empty.
  BatchAppend(const char* name, std::size_t recordSize);
  BatchAppend(const BatchAppend&) = delete;
  BatchAppend& operator=(const BatchAppend&) = delete;
  // Cuts the file back to its size before the batch unless commit() succeeded.
  ~BatchAppend();

  // Cuts the file back to its size before the batch, syncs it and then removes the rollback
  // record, with async-signal-safe calls only: a signal handler may call it while add() or
  // commit() runs, provided the process then ends (_exit) without going back to them. Should the
  // cut or its sync fail, the record stays for the next writer. Does nothing once commit() has
  // succeeded.
  void rollBack() noexcept;

  // Adds one record of `recordSize` bytes. Throws BatchAppendError when a full buffer cannot
  // be written; the batch is then lost.
  void add(const void* record);
  // Writes what is buffered, syncs the file once and removes the rollback record, which
  // commits the batch. Throws BatchAppendError; the batch is then lost (cut back when the
  // object goes).
  void commit();

  // The file's size before the batch: whole records only.
  off_t sizeBefore() const { return sizeBefore_; }

 private:
  static constexpr std::size_t kBufferRecords = 8192;

  void writeBuffer();

  int fd_ = -1;
  std::optional<record_file_io::WriteLock> lock_;
  std::size_t recordSize_;
  std::string record_;  // the rollback record, and the folder that holds it
  std::string recordFolder_;
  off_t sizeBefore_ = 0;
  volatile std::sig_atomic_t committed_ = 0;  // read by rollBack() in a signal handler
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};
