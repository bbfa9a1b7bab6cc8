/*
 * Gathers output in a fixed buffer and passes it to a file descriptor when the buffer is full, on
 * flush() or at destruction. A failed write throws from the write() or flush() that met it.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_error.h"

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
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t written = ::write(fd_, buffer_.get() + done, used_ - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      // The unwritten bytes are dropped before the throw, so the destructor's flush() does not try
      // them again.
      used_ = 0;
      throw systemError(name_, error);
    }
    done += static_cast<std::size_t>(written);
  }
  used_ = 0;
}
