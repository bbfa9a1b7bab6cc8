// The record file manager: binds one file name per run, appends records at the end of that
// file, counts its whole records and reads them back in order from the first.
//
// Every failure is thrown as one of the eight empty types below and is never returned. The two
// streams keep their failure flags between calls: a failed open, move or write leaves outFile
// failed for the rest of the run, and a read that meets the end of the file leaves inFile failed
// until the next openRead. Not safe for concurrent use within a process; other processes may
// read and append to the same file meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ios>

class FileNameUnset {};   // no file name is bound
class FileNameSet {};     // a file name is already bound
class OpenWriteError {};  // after opening, outFile is bad or failed
class OpenReadError {};   // after opening, inFile is bad or failed
class FileNotOpened {};   // the stream was bad or failed before the transfer started
class FileWriteError {};  // the move, write or sync failed; no byte of the record stays
class FileReadError {};   // the read failed without reaching the end of the file
class EndOfFile {};       // the file ended before the record was complete

namespace file_mgr_detail {

// Opens write-only in append mode, creating the file (0666 less the umask) but never truncating
// it, and syncs the folder when the file was created. Flags set before the open stay set.
void openForAppend(std::ofstream& stream, const char* name);
// Opens read-only at the first byte; a folder is refused. Flags set before the open stay set.
void openForReading(std::ifstream& stream, const char* name);
// The read position; sets fail when there is none (the stream is not open).
std::streamoff position(std::ifstream& stream);
// The size of the file open in `stream`, or -1 with fail set.
std::streamoff size(std::ifstream& stream);
// Appends `size` bytes whole or not at all, synced to the disk; sets bad on any failure.
void append(std::ofstream& stream, const void* record, std::int32_t size, std::size_t recordSize);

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
  // OpenWriteError when the open failed, the folder of a new file could not be synced, or an
  // earlier failure is still on outFile (which then stays open if this open succeeded).
  void openWrite() {
    if (!nameSet) throw FileNameUnset();
    file_mgr_detail::openForAppend(outFile, fileName);
    if (outFile.fail()) throw OpenWriteError();
  }

  // Appends `size` bytes at `record` to the file and syncs them to the disk before returning.
  // `position` -1 means the end of the file; any other value is a byte offset that the stream
  // must accept, though the bytes still land at the end. Bytes after the file's last whole
  // record are dropped first, so that the record starts on a record boundary. Throws
  // FileNotOpened when outFile is already failed, FileWriteError when the move, the lock, the
  // write or the sync fails; the file then holds no byte of the record.
  void writeRecord(const void* record, std::int32_t size, std::int32_t position) {
    if (outFile.fail()) throw FileNotOpened();
    if (position == -1) {
      outFile.seekp(0, std::ios::end);
    } else {
      outFile.seekp(position, std::ios::beg);
    }
    if (!outFile.fail()) file_mgr_detail::append(outFile, record, size, sizeof(T));
    if (outFile.fail()) throw FileWriteError();
  }

  // Closes outFile if it is open; reports nothing and leaves its flags as they are.
  void closeWrite() {
    if (outFile.is_open()) outFile.close();
  }

  // The number of whole records in the file; no record is read. While a pass holds inFile open
  // the file is measured through a stream of its own, so the pass goes on undisturbed. Throws
  // FileNameUnset, or OpenReadError when the file cannot be opened or measured (on a closed
  // inFile, also when an earlier failure is still on it; inFile then stays open).
  std::int32_t recordCount() {
    if (!nameSet) throw FileNameUnset();
    if (inFile.is_open()) {
      std::ifstream own;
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
    if (inFile.fail()) throw OpenReadError();
  }

  // Reads the next `size` bytes into `buffer` and returns the offset they began at. Throws
  // FileNotOpened when inFile is already failed (after EndOfFile, say), EndOfFile when the file
  // ends first (the bytes that were there are in `buffer`), FileReadError on any other failure,
  // a read before openRead included.
  std::int32_t readRecord(void* buffer, std::int32_t size) {
    if (inFile.fail()) throw FileNotOpened();
    const std::streamoff start = file_mgr_detail::position(inFile);
    if (size < 0) {
      inFile.setstate(std::ios::failbit);
    } else {
      inFile.read(static_cast<char*>(buffer), size);
    }
    if (inFile.fail()) {
      if (inFile.eof()) throw EndOfFile();
      throw FileReadError();
    }
    return static_cast<std::int32_t>(start);
  }

 private:
  std::int32_t countThrough(std::ifstream& stream) {
    file_mgr_detail::openForReading(stream, fileName);
    if (stream.fail()) throw OpenReadError();
    const std::streamoff bytes = file_mgr_detail::size(stream);
    stream.close();
    if (bytes < 0) throw OpenReadError();
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(bytes) / sizeof(T));
  }

  std::ofstream outFile;
  std::ifstream inFile;
  bool nameSet = false;
  char fileName[kNameMax + 1] = " ";  // one blank until a name is bound; never used as a name
};
