// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The values of one record as a user is shown them, by the browse window and by the companion's
// table, exports and check alike.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "storage/record/duration.h"

class Selection;

// The most characters a 32-bit value takes in decimal: every digit and a sign ("-2147483648").
inline constexpr std::size_t kInt32TextMax = std::numeric_limits<std::int32_t>::digits10 + 2;
static_assert(kInt32TextMax == sizeof "-2147483648" - 1, "the longest value fits");

inline void appendInt(std::string& out, std::int32_t value) {
  char digits[kInt32TextMax];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// h:mm:ss, the one way a length is written out: the hours in decimal without a bound, then the
// minutes and the seconds each with a leading zero below 10; a part that is negative or above 59
// is written as it is ("1:-5:75").
std::string lengthText(const Duration& length);
// The same for three values that no Duration holds (a length before its clamp).
std::string lengthText(std::int32_t hours, std::int32_t minutes, std::int32_t seconds);
// The same for a count of seconds (a total may pass 23:59:59 and any 32-bit hour): minutes and
// seconds in range, a negative count as its size after a '-' ("-1:00:05"). Any value, INT64_MIN
// too.
std::string lengthTextOfSeconds(std::int64_t seconds);

// What the browse window shows for one record read from a file, whatever its bytes, in UTF-8:
// each text field up to its first zero byte and never past its width, by displayText; the numbers
// in signed decimal as stored, without leading zeros.
struct RecordTexts {
  std::string count;
  std::string title;
  std::string owner;
  std::string year;
  std::string hours;
  std::string minutes;
  std::string seconds;
};

// `number` is the record's place in the file, counting from 1.
RecordTexts TextsOf(const Selection& record, std::int32_t number);
