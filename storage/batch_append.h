// Appends many records to a record file as one unit: all of them, or none.
//
// The file is opened as FileMgr::openWrite opens it and the records go on under the same write
// lock as FileMgr::writeRecord, through a buffer of fixed size, with one sync for the whole batch.
// A batch that is not committed, or whose commit fails, is cut off again: the file is left at
// its size before the batch. A crash part way can leave a prefix of the batch behind; a torn
// last record is dropped by the next writer, as after any crash.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>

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
  // and cuts off the bytes after the last whole record of `recordSize` bytes (a torn
  // tail), which stays cut. Throws BatchAppendError; a file it created then stays, empty.
  BatchAppend(const char* name, std::size_t recordSize);
  BatchAppend(const BatchAppend&) = delete;
  BatchAppend& operator=(const BatchAppend&) = delete;
  // Cuts the file back to its size before the batch unless commit() succeeded.
  ~BatchAppend();

  // Adds one record of `recordSize` bytes. Throws BatchAppendError when a full buffer cannot
  // be written; the batch is then lost.
  void add(const void* record);
  // Writes what is buffered and syncs the file once. Throws BatchAppendError; the batch is
  // then lost (cut back when the object goes).
  void commit();

  // The file's size before the batch: whole records only.
  off_t sizeBefore() const { return sizeBefore_; }

 private:
  static constexpr std::size_t kBufferRecords = 8192;

  void writeBuffer();
  void rollBack() noexcept;

  int fd_ = -1;
  std::optional<record_file_io::WriteLock> lock_;
  std::size_t recordSize_;
  off_t sizeBefore_ = 0;
  bool committed_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};
