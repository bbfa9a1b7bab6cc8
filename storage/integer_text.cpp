// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/integer_text.h"

#include <charconv>
#include <limits>

// Text becomes a number only if every character after one optional sign is a digit; the other
// function cuts an all-zero fraction from text and converts nothing.
std::optional<std::int32_t> parseInt32(std::string_view text) {
  const char* first = text.data();
  const char* const last = first + text.size();
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  // from_chars would take a second sign itself; the magnitude is parsed wide so that the most
  // negative value converts.
  if (first == last) return std::nullopt;
  for (const char* p = first; p != last; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
  }
  std::int64_t magnitude = 0;
  const auto [end, error] = std::from_chars(first, last, magnitude);
  // Digits too many for 64 bits end here as an error; 2147483648 passes and is judged below, where
  // only its negative fits.
  if (error != std::errc() || end != last) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// "12.00" and "12." both give "12", while "12.50", ".0" and "-.0" come back whole. The result
// views the caller's characters, so they must outlive it.
std::string_view withoutZeroFraction(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || point == 0) return text;
  for (std::size_t i = point + 1; i < text.size(); ++i) {
    if (text[i] != '0') return text;
  }
  const char before = text[point - 1];
  if (before < '0' || before > '9') return text;
  return text.substr(0, point);
}
