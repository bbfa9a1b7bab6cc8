// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/selection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rules/utf8_text.h"

namespace {

// Upper-cases `text` in place and gives its length: one pass for both.
std::size_t upperCaseAscii(char* text) {
  char* at = text;
  for (; *at != '\0'; ++at) {
    if (*at >= 'a' && *at <= 'z') *at = static_cast<char>(*at - 'a' + 'A');
  }
  return static_cast<std::size_t>(at - text);
}

// Fills the first `limit` bytes of `field` from `text` of `length` bytes; the bytes after them
// are left as they are.
void copyText(char* field, const char* text, std::size_t length, std::size_t limit) {
  const std::size_t kept = length <= limit ? length : utf8CutPoint(text, limit);
  std::memcpy(field, text, kept);
  std::memset(field + kept, 0, limit - kept);
}

// The 26 ASCII letters of eight bytes upper-cased at once: a byte's low seven bits pushed past
// 0x7F from 'a' on and again past 'z' mark a letter, where the byte itself is below 0x80.
std::uint64_t upperCaseWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = kOnes * 0x80;
  const std::uint64_t low = word & ~kHigh;
  const std::uint64_t fromA = low + kOnes * (0x80 - 'a'), pastZ = low + kOnes * (0x80 - 'z' - 1);
  return word ^ (((fromA ^ pastZ) & ~word & kHigh) >> 2);
}

// copyText of an upper-cased copy of `text` up to its first zero byte, the text untouched.
void copyUpperCased(char* field, std::string_view text, std::size_t limit) {
  constexpr std::size_t kWords = 8;
  static_assert(Selection::kTitleMax <= kWords * 8 && Selection::kOwnerMax <= kWords * 8);
  // Only whether the text runs past the limit counts, so no byte past that one is looked at.
  const std::size_t looked = std::min(text.size(), limit + 1);
  const void* zero = std::memchr(text.data(), '\0', looked);
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()) : looked;
  const std::size_t kept = length <= limit ? length : utf8CutPoint(text.data(), limit);
  std::uint64_t words[kWords] = {};
  std::memcpy(words, text.data(), kept);
  for (std::uint64_t& word : words) word = upperCaseWord(word);
  std::memcpy(field, words, limit);
}

}  // namespace

Selection::Selection() : title{}, owner{}, length{}, year{0} {
  std::memcpy(title, "UNKNOWN", 7);
  std::memcpy(owner, "UNKNOWN", 7);
}

void Selection::set(char* newTitle, char* newOwner, Duration newLength, std::int32_t newYear) {
  copyText(title, newTitle, upperCaseAscii(newTitle), kTitleMax);
  copyText(owner, newOwner, upperCaseAscii(newOwner), kOwnerMax);
  year = newYear;
  length = newLength;
}

void Selection::set(std::string_view newTitle, std::string_view newOwner, Duration newLength,
                    std::int32_t newYear) {
  copyUpperCased(title, newTitle, kTitleMax);
  copyUpperCased(owner, newOwner, kOwnerMax);
  year = newYear;
  length = newLength;
}
