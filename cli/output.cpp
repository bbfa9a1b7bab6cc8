#include "cli/output.h"

#include <unistd.h>

#include <cerrno>

#include "cli/cli_error.h"

Output::Output(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  text_.reserve(kFlushAt + 4096);
}

Output::~Output() {
  try {
    flush();
  } catch (const CliError&) {
    // Reported by the flush() the caller made; nothing more can be said from a destructor.
  }
}

void Output::flush() {
  std::size_t done = 0;
  while (done < text_.size()) {
    const ssize_t written = ::write(fd_, text_.data() + done, text_.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      text_.clear();
      throw systemError(name_, error);
    }
    done += static_cast<std::size_t>(written);
  }
  text_.clear();
}
