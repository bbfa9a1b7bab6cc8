/*
 * Reads a record file from front to back through a buffer of whole records. The constructor opens
 * the file and fixes how many records are readable; next() hands them out one by one and calls
 * fill() when the buffer is used up. rewind() starts another pass over that same count, so records
 * appended later are not seen.
 */
#include "cli/record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/cli_error.h"
#include "storage/record_file_io.h"
#include "storage/rollback_record.h"

RecordReader::RecordReader(const std::string& name)
    : name_(name), buffer_(new Selection[kBufferRecords]) {
  fd_ = record_file_io::openRegular(name.c_str(), O_RDONLY);
  struct stat status;
  if (fd_ < 0) {
    const int error = errno;
    if (error != EINVAL) throw systemError(name_, error);
    // Opened, but no regular file: a folder is named as one, anything else by what it is not.
    if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      throw systemError(name_, EISDIR);
    }
    throw CliError(name_ + ": not a regular file");
  }
  rollback_record::ReadableSize size;
  if (!rollback_record::readableSize(fd_, rollback_record::pathFor(name.c_str()).c_str(), size)) {
    // Saved first, because close() may change errno. The descriptor is closed by hand since a
    // constructor that throws does not run the destructor.
    const int error = errno;
    ::close(fd_);
    throw systemError(name_, error);
  }
  const auto readable = static_cast<std::uint64_t>(size.readable);
  records_ = readable / sizeof(Selection);
  tail_ = readable % sizeof(Selection);
  unfinished_ = static_cast<std::uint64_t>(size.fileSize - size.readable);
  importUnderWay_ = unfinished_ > 0 && size.writerActive;
}

RecordReader::~RecordReader() {
  ::close(fd_);
}

// The pointer leads into the buffer, so a later call that refills it overwrites the record; a
// caller that needs it longer copies it.
const Selection* RecordReader::next() {
  if (at_ == inBuffer_) {
    if (delivered_ == records_) return nullptr;
    fill();
  }
  ++delivered_;
  return &buffer_[at_++];
}

void RecordReader::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw systemError(name_, errno);
  delivered_ = 0;
  // An empty buffer makes the following next() read from the file again.
  inBuffer_ = at_ = 0;
}

void RecordReader::fill() {
  const std::uint64_t left = records_ - delivered_;
  const std::size_t want =
      sizeof(Selection) * static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferRecords));
  auto* bytes = reinterpret_cast<char*>(buffer_.get());
  std::size_t got = 0;
  // read() may return less than asked, even part of a record, so the loop goes on until whole
  // records are in.
  while (got < want) {
    const ssize_t n = ::read(fd_, bytes + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw systemError(name_, errno);
    }
    if (n == 0) throw CliError(name_ + ": the file became shorter while it was read");
    got += static_cast<std::size_t>(n);
  }
  inBuffer_ = want / sizeof(Selection);
  at_ = 0;
}
