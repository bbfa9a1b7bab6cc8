// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/integer_text.h"

#include <algorithm>
#include <limits>

std::optional<std::int32_t> parseInt32(std::string_view text) {
  const char* at = text.data();
  const char* const last = at + text.size();
  bool negative = false;
  if (at != last && (*at == '+' || *at == '-')) {
    negative = *at == '-';
    ++at;
  }
  if (at == last) return std::nullopt;
  // Nine digits or fewer cannot leave the range: the common case, with nothing to clamp.
  if (last - at <= 9) {
    std::int32_t small = 0;
    for (; at != last; ++at) {
      const auto digit = static_cast<unsigned>(*at - '0');
      if (digit > 9) return std::nullopt;
      small = small * 10 + static_cast<std::int32_t>(digit);
    }
    return negative ? -small : small;
  }
  // One pass: the magnitude stops growing just past the range, however many digits follow, so
  // that leading zeros of any number are taken and nothing overflows.
  constexpr std::int64_t kPastRange = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 2;
  std::int64_t magnitude = 0;
  for (; at != last; ++at) {
    if (*at < '0' || *at > '9') return std::nullopt;
    magnitude = std::min(magnitude * 10 + (*at - '0'), kPastRange);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::string_view withoutZeroFraction(std::string_view text) {
  // Most numbers end in a digit other than 0, and then have no fraction of zeros to take off.
  if (text.empty() || (text.back() != '0' && text.back() != '.')) return text;
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || point == 0) return text;
  for (std::size_t i = point + 1; i < text.size(); ++i) {
    if (text[i] != '0') return text;
  }
  const char before = text[point - 1];
  if (before < '0' || before > '9') return text;
  return text.substr(0, point);
}
