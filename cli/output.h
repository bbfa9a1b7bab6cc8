// Standard output through a buffer of fixed size: large writes, and a failed write (a full disk,
// a closed pipe) reported as a CliError instead of lost.
#pragma once

#include <string>
#include <string_view>

class Output {
 public:
  // `name` is what an error calls the output ("standard output").
  explicit Output(int fd = 1, std::string name = "standard output");
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  // Flushes what is left; an error there is lost, so callers call flush() themselves.
  ~Output();

  // Where to append; flushed once it passes the buffer's size.
  std::string& text() { return text_; }
  void write(std::string_view bytes) { text_.append(bytes); }
  // Hands the buffer to the system once it is full; call after each unit of output.
  void maybeFlush() {
    if (text_.size() >= kFlushAt) flush();
  }
  void flush();

 private:
  static constexpr std::size_t kFlushAt = 256 * 1024;

  int fd_;
  std::string name_;
  std::string text_;
};
