// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/length_text.h"

#include <limits>

namespace {

// Digits only; at most 18 of them, so that a part and the sum below stay within 64 bits.
std::optional<std::int64_t> digits(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<LengthParts> parseLength(std::string_view text) {
  std::int64_t parts[3] = {};
  int count = 0;
  for (;;) {
    const std::size_t colon = text.find(':');
    if (count == 3) return std::nullopt;
    const std::optional<std::int64_t> part = digits(text.substr(0, colon));
    if (!part) return std::nullopt;
    parts[count++] = *part;
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  // A lone number is minutes; two parts are hours and minutes.
  std::int64_t hours = 0, minutes = 0, seconds = 0;
  if (count == 1) {
    minutes = parts[0];
  } else {
    hours = parts[0];
    minutes = parts[1];
    seconds = count == 3 ? parts[2] : 0;
  }
  minutes += seconds / 60;
  hours += minutes / 60;
  if (hours > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return LengthParts{static_cast<std::int32_t>(hours), static_cast<std::int32_t>(minutes % 60),
                     static_cast<std::int32_t>(seconds % 60)};
}
