// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The entry rules' integer: an optional sign and decimal digits in the 32-bit range, nothing
// else (no blanks, no other notation).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

std::optional<std::int32_t> parseInt32(std::string_view text);

// `text` without a fraction of zeros ("1979.0", "2.00", "-3." give "1979", "2", "-3"), which is
// how a sheet's number column or pandas writes a whole number: the same number, for the integer
// rule above to take. Any other text comes back whole.
std::string_view withoutZeroFraction(std::string_view text);

// One to eight decimal digits and nothing else: a number parseInt32 takes as it stands, with no
// sign, fraction or blank to look at. Eight bytes at once (overlapping for fewer), with no branch
// on the bytes: a byte below '0' or above '9' sets its high bit in one of the three words (a carry
// or a borrow between bytes starts only at such a byte).
inline bool isShortDigits(std::string_view text) {
  const std::size_t size = text.size();
  std::uint64_t word;
  if (size >= 4 && size <= 8) {
    std::uint32_t first, last;
    std::memcpy(&first, text.data(), 4);
    std::memcpy(&last, text.data() + size - 4, 4);
    word = first | std::uint64_t{last} << 32;
  } else if (size > 0 && size < 4) {
    // The first, middle and last bytes are all there are; the rest of the word the digit 0.
    const auto byte = [&](std::size_t at) {
      return std::uint64_t{static_cast<unsigned char>(text[at])};
    };
    word = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16 | 0x3030303030000000;
  } else {
    return false;
  }
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  return ((word | (word + 0x4646464646464646) | (word - 0x3030303030303030)) & kHigh) == 0;
}

// The value of one to four digits (isShortDigits holds for `text`, of at most 4 bytes): what
// parseInt32 gives, with no call and no loop over the digits.
inline std::int32_t fewDigitsValue(std::string_view text) {
  const std::size_t size = text.size();
  const auto digit = [&](std::size_t at) { return static_cast<std::int32_t>(text[at] - '0'); };
  if (size == 4) return digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
  // The first, middle and last digits are all there are (of one digit, it is all three).
  static constexpr std::int32_t kScales[4][3] = {{0, 0, 0}, {0, 0, 1}, {10, 0, 1}, {100, 10, 1}};
  const std::int32_t* scale = kScales[size];
  return digit(0) * scale[0] + digit(size / 2) * scale[1] + digit(size - 1) * scale[2];
}
