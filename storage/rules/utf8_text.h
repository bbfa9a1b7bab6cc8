// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The one reading of UTF-8 for every room: which bytes are UTF-8 (no overlong form, no
// surrogate, nothing above U+10FFFF), one code point read or written, and where a text may be
// cut without splitting a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

bool isUtf8(std::string_view bytes);
// UTF-8 but for its last character, which the end of the bytes may cut short (a record's text
// block of which only the start was written).
bool isUtf8CutShort(std::string_view bytes);

// Eight bytes at a time, as these run over every text imported, exported or folded.
namespace utf8_words {
inline constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
}

// Every byte below 0x80.
inline bool isAscii(std::string_view bytes) {
  std::uint64_t high = 0;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    high |= word;
  }
  for (; at < bytes.size(); ++at) high |= static_cast<unsigned char>(bytes[at]);
  return (high & utf8_words::kHigh) == 0;
}

// ASCII without a zero byte: text that every character set reads as itself, and that a record
// can hold whole.
inline bool isPlainAscii(std::string_view bytes) {
  using namespace utf8_words;
  std::uint64_t marks = 0;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    marks |= word | ((word - kOnes) & ~word);  // a high bit, or a zero byte
  }
  for (; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    marks |= byte == 0 ? 0x80 : byte;
  }
  return (marks & kHigh) == 0;
}

// What isPlainAscii looks for, told apart: a byte beyond ASCII, and a zero byte. Whole words
// only, overlapping at the end, so that a short text costs no loop of its own.
struct AsciiMarks {
  bool beyondAscii, zero;
};
inline AsciiMarks asciiMarks(std::string_view bytes) {
  using namespace utf8_words;
  const char* const p = bytes.data();
  const std::size_t size = bytes.size();
  std::uint64_t high = 0, zeros = 0;
  const auto take = [&](std::uint64_t word) {
    high |= word;
    zeros |= (word - kOnes) & ~word;  // marks a zero byte, and never marks none where there is one
  };
  if (size >= 8) {
    std::uint64_t word;
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      std::memcpy(&word, p + at, 8);
      take(word);
    }
    std::memcpy(&word, p + size - 8, 8);
    take(word);
  } else if (size >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + size - 4, 4);
    take(first | std::uint64_t{last} << 32);
  } else if (size > 0) {
    // The first, middle and last bytes are all there are; the rest of the word a byte of 1.
    const auto byte = [&](std::size_t at) {
      return std::uint64_t{static_cast<unsigned char>(p[at])};
    };
    take(byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16 | 0x0101010101000000);
  }
  return {(high & kHigh) != 0, (zeros & kHigh) != 0};
}

// A byte that goes on a character begun before it.
constexpr bool isContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}
constexpr bool isContinuationByte(char c) {
  return isContinuationByte(static_cast<unsigned char>(c));
}

// The code point that starts at `p` in valid UTF-8, and in `length` how many bytes it takes.
char32_t decodeUtf8(const unsigned char* p, std::size_t& length);
// Calls each(code point, its bytes) for every character of valid UTF-8.
template <typename Each>
void forEachCodePoint(std::string_view utf8, Each each) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = p + utf8.size();
  while (p < end) {
    std::size_t length;
    const char32_t code = decodeUtf8(p, length);
    each(code, std::string_view(reinterpret_cast<const char*>(p), length));
    p += length;
  }
}
// Appends `code` (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t code);
