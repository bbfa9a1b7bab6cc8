// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A binary file stream opened on a descriptor its caller has opened and checked, so that the
// file manager chooses how a file is opened and can reach the descriptor (to lock, sync and cut
// the file). It reads, writes and moves as std::fstream does, through libstdc++'s documented
// stdio_filebuf, and keeps the flag rules the file manager relies on: an open sets no flag and
// clears none, and a failed open, or an open of a stream already open, sets fail.
#pragma once

#include <unistd.h>

#include <ext/stdio_filebuf.h>
#include <ios>
#include <istream>
#include <memory>
#include <ostream>

namespace file_mgr_detail {

template <typename Stream>  // std::istream or std::ostream
class DescriptorStream : public Stream {
 public:
  DescriptorStream() : Stream(nullptr) { this->rdbuf(buffer_.get()); }  // closed, no flag set
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

  bool is_open() const { return buffer_->is_open(); }
  // The open file's descriptor, owned by the stream; -1 when it is closed.
  int fd() { return buffer_->fd(); }

  // Takes over `fd`, open with the access `mode` names, or -1 for an open that failed. Returns
  // false with fail set when fd is -1 or the stream is already open (whose file stays open, at
  // its position); fd is closed then.
  bool open(int fd, std::ios::openmode mode) {
    if (fd >= 0 && !is_open()) {
      auto opened = std::make_unique<Buffer>(fd, mode | std::ios::binary);
      if (opened->is_open()) {
        const std::ios::iostate flags = this->rdstate();
        this->rdbuf(opened.get());  // which clears the flags
        this->clear(flags);
        buffer_ = std::move(opened);
        return true;
      }
    }
    if (fd >= 0) ::close(fd);
    this->setstate(std::ios::failbit);
    return false;
  }

  // Flushes and closes the file; sets fail when it was not open or the close failed.
  void close() {
    if (buffer_->close() == nullptr) this->setstate(std::ios::failbit);
  }

 private:
  using Buffer = __gnu_cxx::stdio_filebuf<char>;
  std::unique_ptr<Buffer> buffer_ = std::make_unique<Buffer>();
};

using InStream = DescriptorStream<std::istream>;
using OutStream = DescriptorStream<std::ostream>;

}  // namespace file_mgr_detail
