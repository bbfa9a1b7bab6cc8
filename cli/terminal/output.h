// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Standard output through a buffer of fixed size: large writes, and a failed write (a full disk,
// a closed pipe) reported as a CliError instead of lost.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class Output {
 public:
  // `name` is what an error calls the output ("standard output").
  explicit Output(int fd = 1, std::string name = "standard output");
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Hands on what is left; an error there is lost, so callers call flush() themselves.
  ~Output();

  void write(std::string_view bytes);
  // Room for at most `most` bytes (at most kBuffer), to be followed by wrote() with the end of
  // what was put there; for formatting in place, without a copy.
  char* room(std::size_t most) {
    if (kBuffer - used_ < most) flush();
    return buffer_.get() + used_;
  }
  void wrote(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Hands the buffer to the system. Throws CliError naming the output.
  void flush();

  static constexpr std::size_t kBuffer = 1024 * 1024;

 private:
  int fd_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};
