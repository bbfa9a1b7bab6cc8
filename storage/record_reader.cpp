// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "storage/interrupted_call.h"
#include "storage/open_error.h"
#include "storage/record_file_io.h"
#include "storage/record_file_recognition.h"

namespace {

RecordFileError failure(const std::string& name, const std::string& reason) {
  return RecordFileError(name + ": " + reason);
}

}  // namespace

RecordReader::RecordReader(const std::string& name)
    : name_(name), buffer_(new Selection[kBufferRecords]) {
  fd_ = record_file_io::openRegular(name.c_str(), O_RDONLY);
  if (fd_ < 0) throw failure(name_, openErrorText(name.c_str(), errno));
  // The companion shows and exports nothing of a file that is not a record file: a mistyped
  // name would be a table of garbage, or an export of it a CSV that imports as records.
  std::optional<std::string> refused = refusalText(fd_);
  struct stat status;
  if (!refused && ::fstat(fd_, &status) != 0) refused = std::strerror(errno);
  if (refused) {
    ::close(fd_);
    throw failure(name_, *refused);
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  records_ = size / sizeof(Selection);
  tail_ = size % sizeof(Selection);
}

RecordReader::~RecordReader() {
  ::close(fd_);
}

const Selection* RecordReader::next() {
  if (at_ == inBuffer_) {
    if (delivered_ == records_) return nullptr;
    fill();
  }
  ++delivered_;
  return &buffer_[at_++];
}

void RecordReader::rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw failure(name_, std::strerror(errno));
  delivered_ = 0;
  inBuffer_ = at_ = 0;
}

void RecordReader::fill() {
  const std::uint64_t left = records_ - delivered_;
  const std::size_t want =
      sizeof(Selection) * static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferRecords));
  auto* bytes = reinterpret_cast<char*>(buffer_.get());
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = retryInterrupted([&] { return ::read(fd_, bytes + got, want - got); });
    if (n < 0) throw failure(name_, std::strerror(errno));
    if (n == 0) throw failure(name_, "the file became shorter while it was read");
    got += static_cast<std::size_t>(n);
  }
  inBuffer_ = want / sizeof(Selection);
  at_ = 0;
}
