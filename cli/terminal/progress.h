// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A progress line on standard error for work that lasts longer than a second, shown only when
// standard error is a terminal: "video-records-cli: exporting... 42%", rewritten in place and
// wiped when the work ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Where the line goes.
  using Sink = std::function<void(const std::string&)>;

  // For standard error: shows itself only when it is a terminal.
  Progress(std::string doing, std::uint64_t total);
  Progress(std::string doing, std::uint64_t total, bool shown, Clock clock, Sink sink);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Wipes the line if one was shown.
  ~Progress();

  // `done` of `total` units are done; cheap enough to call once per buffer.
  void update(std::uint64_t done);
  // Wipes the line before another line goes to standard error (a note on the work), so that the
  // two do not share it; the next update shows it again.
  void clear();

 private:
  std::string doing_;
  std::uint64_t total_;
  bool shown_;
  Clock clock_;
  Sink sink_;
  std::chrono::steady_clock::time_point start_;
  int lastPercent_ = -1;
  bool visible_ = false;
};
