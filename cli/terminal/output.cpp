// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/terminal/output.h"

#include <cerrno>
#include <cstring>

#include "cli/terminal/cli_error.h"
#include "posix/file_calls.h"

Output::Output(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), buffer_(new char[kBuffer]) {}

Output::~Output() {
  try {
    flush();
  } catch (const CliError&) {
    // Reported by the flush() the caller made; nothing more can be said from a destructor.
  }
}

void Output::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBuffer) flush();
    const std::size_t part = std::min(bytes.size(), kBuffer - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), part);
    used_ += part;
    bytes.remove_prefix(part);
  }
}

void Output::flush() {
  const bool written = posix_io::writeAll(fd_, buffer_.get(), used_);
  used_ = 0;
  if (!written) throw systemError(name_, errno);
}
