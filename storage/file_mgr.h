// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The record file manager: binds one file name per run, appends records at the end of that
// file, counts its whole records and reads them back in order from the first. The file must be
// a regular file (symbolic links followed): anything else fails its open, and no open ever waits
// for another process.
//
// Every failure is thrown as one of the eight empty types below and is never returned. The two
// streams keep their failure flags between calls: a failed open, move or write leaves outFile
// failed for the rest of the run, and a read that meets the end of the file leaves inFile failed
// until the next openRead. A file that is not a record file
// (storage/file/record_file_recognition.h: a text, a CSV, another program's file) fails openWrite
// and is never written to. Not safe for concurrent use within a process; other processes may read
// and append to the same file meanwhile, or put a new file in its place under the write lock (the
// companion's import, edit and delete): a record then goes to the file at the name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <limits>

#include "storage/descriptor_stream.h"
#include "storage/file/file_failure.h"

class FileNameUnset {};   // no file name is bound
class FileNameSet {};     // a file name is already bound
class OpenWriteError {};  // after opening, outFile is bad or failed
class OpenReadError {};   // after opening, inFile is bad or failed
class FileNotOpened {};   // the stream was bad or failed before the transfer started
class FileWriteError {};  // the move, lock, write or sync failed
class FileReadError {};   // the read failed without reaching the end of the file
class EndOfFile {};       // the file ended before the record was complete

namespace file_mgr_detail {

// Opens in append mode (for reading too, to recognise the file), creating the file (0666 less the
// umask) but never truncating it, and syncs the folder of the file when it was created. Sets fail
// when the stream is open, the name is no regular file or cannot be opened, the file is not a
// record file, or that sync fails. Flags set before stay set.
void openForAppend(OutStream& stream, const char* name);
// Opens read-only at the first byte; as openForAppend, refuses all but a regular file.
void openForReading(InStream& stream, const char* name);
// The read position; sets fail when there is none (the stream is not open).
std::streamoff position(InStream& stream);
// How much of the file open in `stream` there is to read: its size; -1 with fail set when it
// cannot be measured.
std::streamoff readableSize(InStream& stream);
// readableSize again in the middle of a pass at `at`, dropping what the stream has read ahead:
// the file may have had a torn tail, cut off since.
std::streamoff readableSizeAgain(InStream& stream, std::streamoff at);

// Appends `size` bytes to the file `name` open in `stream` by steps 1 to 4 of the commit order
// (storage/file/record_file_rewrite.h): one write under the write lock, synced to the disk, once
// the file is recognised as a record file and its torn tail cut. Should another file have been put
// at `name` since `stream` opened it, `stream` is first moved onto that one (I3). When another
// process kept the lock for all of record_file_io::kLockWait, nothing is touched and no flag set
// (lockWasBusy). On any other failure (a file that is no record file among them) sets bad, the
// written bytes then cut back when the file allows.
FileResult<void> append(OutStream& stream, const char* name, const void* record, std::int32_t size,
                        std::size_t recordSize);

// Whether `failure` is another process's lock kept for all of the wait: no fault of the file.
bool lockWasBusy(const FileFailure& failure);

}  // namespace file_mgr_detail

template <typename T>
class FileMgr {
 public:
  static constexpr std::size_t kNameMax = 80;

  FileMgr() = default;
  FileMgr(const FileMgr&) = delete;
  FileMgr& operator=(const FileMgr&) = delete;

  // Binds the first kNameMax bytes of `name`, unexamined. Throws FileNameSet when a name is
  // already bound; the first name stays.
  void setFileName(const char* name) {
    if (nameSet) throw FileNameSet();
    const std::size_t length = strnlen(name, kNameMax);
    std::memcpy(fileName, name, length);
    std::memset(fileName + length, 0, sizeof fileName - length);
    nameSet = true;
  }

  // Opens outFile for appending, creating the file when it is missing. Throws FileNameUnset, or
  // OpenWriteError when the open failed (the name is no regular file, or a file that is not a
  // record file, say), the folder of a new file could not be synced, or an earlier failure is
  // still on outFile (which then stays open if this open succeeded).
  void openWrite() {
    if (!nameSet) throw FileNameUnset();
    file_mgr_detail::openForAppend(outFile, fileName);
    if (outFile.fail()) throw OpenWriteError();
  }

  // Appends `size` bytes at `record` to the file at the bound name, after its last whole record,
  // and syncs them to the disk before returning (steps 1 to 4 of the commit order,
  // storage/file/record_file_rewrite.h). `position` -1 is the end of the file; any other offset
  // must be one the stream accepts, and the bytes still land at the end. Should another file
  // have taken the name since openWrite (or none be there), outFile moves onto it first, the file
  // created when missing. Throws FileNotOpened when outFile is already failed; FileWriteError
  // when the seek or the move fails, the file is no longer a record file (unchanged), another
  // process keeps the write lock for longer than record_file_io::kLockWait, or the write or the
  // sync fails. After a busy lock, no fault of the file, outFile is closed with no flag set, as
  // closeWrite leaves it, so that a later openWrite can store again; any other failure leaves
  // outFile failed and what was written cut back (a part a failed cut leaves is a torn tail:
  // never counted or read, dropped by the next append).
  void writeRecord(const void* record, std::int32_t size, std::int32_t position) {
    if (outFile.fail()) throw FileNotOpened();
    if (position == -1) {
      outFile.seekp(0, std::ios::end);
    } else {
      outFile.seekp(position, std::ios::beg);
    }
    if (outFile.fail()) throw FileWriteError();
    const FileResult<void> appended =
        file_mgr_detail::append(outFile, fileName, record, size, sizeof(T));
    if (!appended) failWrite(appended.failure());
  }

  // Closes outFile if it is open; reports nothing and leaves its flags as they are.
  void closeWrite() {
    if (outFile.is_open()) outFile.close();
  }

  // The number of whole records in the file; no record is read. While a pass holds inFile open the
  // file is measured through a stream of its own, so the pass goes on undisturbed. Throws
  // FileNameUnset, or OpenReadError when the file cannot be opened or measured, or holds more
  // records than the result can count (on a closed inFile, also when an earlier failure is still
  // on it; inFile then stays open).
  std::int32_t recordCount() {
    if (!nameSet) throw FileNameUnset();
    if (inFile.is_open()) {
      file_mgr_detail::InStream own;
      return countThrough(own);
    }
    return countThrough(inFile);
  }

  // Starts a pass from the first record, closing a pass still under way. Throws FileNameUnset,
  // or OpenReadError when the file cannot be opened.
  void openRead() {
    if (!nameSet) throw FileNameUnset();
    if (inFile.is_open()) inFile.close();
    inFile.clear();
    file_mgr_detail::openForReading(inFile, fileName);
    if (!inFile.fail()) readable_ = file_mgr_detail::readableSize(inFile);
    if (inFile.fail()) throw OpenReadError();
  }

  // Reads the next `size` bytes into `buffer` and returns the offset they began at. Throws
  // FileNotOpened when inFile is already failed (after EndOfFile, say), EndOfFile when the file
  // ends first (the bytes that were there are in `buffer`), FileReadError on any other failure,
  // a read before openRead included, and, reading nothing, when the offset does not fit the
  // result; each failure leaves inFile failed.
  std::int32_t readRecord(void* buffer, std::int32_t size) {
    if (inFile.fail()) throw FileNotOpened();
    const std::streamoff start = file_mgr_detail::position(inFile);
    if (size < 0 || start > std::numeric_limits<std::int32_t>::max()) {
      inFile.setstate(std::ios::failbit);
    } else if (!inFile.fail()) {
      // Past the size known readable, it is measured again: the file may have grown.
      if (start + size > readable_) {
        readable_ = file_mgr_detail::readableSizeAgain(inFile, start);
      }
      if (!inFile.fail()) {
        const std::streamoff left = std::max<std::streamoff>(readable_ - start, 0);
        inFile.read(static_cast<char*>(buffer), std::min<std::streamoff>(left, size));
        if (left < size) inFile.setstate(std::ios::eofbit | std::ios::failbit);
      }
    }
    if (inFile.fail()) {
      if (inFile.eof()) throw EndOfFile();
      throw FileReadError();
    }
    return static_cast<std::int32_t>(start);
  }

 private:
  // The one place where a failure of the file below becomes the manager's exception.
  [[noreturn]] void failWrite(const FileFailure& failure) {
    if (file_mgr_detail::lockWasBusy(failure)) {
      outFile.close();
      outFile.clear();
    }
    throw FileWriteError();
  }

  std::int32_t countThrough(file_mgr_detail::InStream& stream) {
    file_mgr_detail::openForReading(stream, fileName);
    if (stream.fail()) throw OpenReadError();
    const std::streamoff bytes = file_mgr_detail::readableSize(stream);
    stream.close();
    if (bytes < 0) throw OpenReadError();
    const std::uint64_t records = static_cast<std::uint64_t>(bytes) / sizeof(T);
    if (records > std::numeric_limits<std::int32_t>::max()) throw OpenReadError();
    return static_cast<std::int32_t>(records);
  }

  file_mgr_detail::OutStream outFile;
  file_mgr_detail::InStream inFile;
  bool nameSet = false;
  char fileName[kNameMax + 1] = " ";  // one blank until a name is bound; never used as a name
  std::streamoff readable_ = 0;       // how far the pass on inFile may read without a look
};
