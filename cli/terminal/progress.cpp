// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/terminal/progress.h"

#include <unistd.h>

#include <algorithm>

namespace {

// Keeps one line that rewrites itself, written through a sink. Updates are silent for the first
// second and then write only when the whole percentage changes; clearing wipes the line, and the
// destructor does the same. The visible flag joins the two, so that a line never drawn is never
// wiped.
void writeToStandardError(const std::string& text) {
  // A progress line that cannot be shown is no failure of the work.
  [[maybe_unused]] const ssize_t ignored = ::write(2, text.data(), text.size());
}

}  // namespace

Progress::Progress(std::string doing, std::uint64_t total)
    : Progress(std::move(doing), total, ::isatty(2) == 1, std::chrono::steady_clock::now,
               writeToStandardError) {}

Progress::Progress(std::string doing, std::uint64_t total, bool shown, Clock clock, Sink sink)
    : doing_(std::move(doing)),
      total_(total),
      shown_(shown),
      clock_(std::move(clock)),
      sink_(std::move(sink)),
      start_(shown_ ? clock_() : std::chrono::steady_clock::time_point()) {}

Progress::~Progress() {
  clear();
}

void Progress::clear() {
  if (!visible_) return;
  sink_("\r\033[K");
  visible_ = false;
  // Forgetting the percentage lets the next update draw the line again even at the same value.
  lastPercent_ = -1;
}

void Progress::update(std::uint64_t done) {
  if (!shown_ || total_ == 0) return;
  if (!visible_ && clock_() - start_ < std::chrono::seconds(1)) return;
  // Capped at the total and rounded down: 199 of 200 gives 99, and 250 of 200 gives 100.
  const int percent = static_cast<int>(std::min<std::uint64_t>(done, total_) * 100 / total_);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  visible_ = true;
  sink_("\rvideo-records-cli: " + doing_ + "... " + std::to_string(percent) + "%");
}
