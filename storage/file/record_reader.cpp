// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "posix/file_calls.h"
#include "posix/interrupted_call.h"
#include "posix/open_error.h"
#include "storage/file/record_file_recognition.h"
#include "storage/rules/record_shape.h"

// Streams a file's records as pointers into one buffer, which next() refills through fill() once
// it is used up. The count is fixed from the size seen in open(), so records appended later are
// not delivered. The descriptor's offset and the counters move together: fill() relies on the
// offset standing just after the last delivered record, and rewind() sets both back.
FileResult<RecordReader> RecordReader::open(const std::string& name) {
  RecordReader reader(name);
  reader.fd_.reset(posix_io::openRegular(name.c_str(), O_RDONLY));
  if (reader.fd_.get() < 0) {
    return refusal(name, FileStep::open, openErrorText(name.c_str(), errno), errno);
  }
  // The companion shows and exports nothing of a file that is not a record file: a mistyped
  // name would be a table of garbage, or an export of it a CSV that imports as records. A
  // collection with damaged records is one.
  if (FileResult<void> recognised = recognise(reader.fd_.get(), name); !recognised) {
    return recognised.failure();
  }
  struct stat status;
  if (::fstat(reader.fd_.get(), &status) != 0) {
    return refusal(name, FileStep::read, std::strerror(errno), errno);
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  // Were a record 100 bytes, a file of 250 would give 2 records and a tail of 50.
  reader.records_ = size / sizeof(Selection);
  reader.tail_ = size % sizeof(Selection);
  return reader;
}

RecordReader::RecordReader(const std::string& name)
    : name_(name), buffer_(new Selection[kBufferRecords]) {}

FileResult<const Selection*> RecordReader::next() {
  if (at_ == inBuffer_) {
    if (delivered_ == records_) return nullptr;
    if (FileResult<void> filled = fill(); !filled) return filled.failure();
  }
  const Selection* record = &buffer_[at_++];
  // delivered_ is now this record's number, from 1. After a pass of 5 records and a rewind,
  // looked_ stays 5, so numbers 1 to 5 are not judged again.
  if (++delivered_ > looked_ && onDamaged_) {
    looked_ = delivered_;
    if (isDamaged(*record)) onDamaged_(delivered_, *record);
  }
  return record;
}

FileResult<void> RecordReader::rewind() {
  if (::lseek(fd_.get(), 0, SEEK_SET) != 0) {
    return refusal(name_, FileStep::read, std::strerror(errno), errno);
  }
  delivered_ = 0;
  // Equal positions make the next call of next() refill the buffer.
  inBuffer_ = at_ = 0;
  return {};
}

FileResult<void> RecordReader::fill() {
  const std::uint64_t left = records_ - delivered_;
  // With 10000 records left, one fill takes 8192 and the next 1808.
  const std::size_t want =
      sizeof(Selection) * static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferRecords));
  auto* bytes = reinterpret_cast<char*>(buffer_.get());
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = retryInterrupted([&] { return ::read(fd_.get(), bytes + got, want - got); });
    if (n < 0) return refusal(name_, FileStep::read, std::strerror(errno), errno);
    // Only counted bytes are asked for, so an end here means a shrunken file.
    if (n == 0) {
      return refusal(name_, FileStep::read, "the file became shorter while it was read", ENODATA);
    }
    got += static_cast<std::size_t>(n);
  }
  inBuffer_ = want / sizeof(Selection);
  at_ = 0;
  return {};
}
