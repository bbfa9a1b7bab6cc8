// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record/selection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "storage/record/utf8_cut.h"

namespace {

// Upper-cases `text` in place and gives its length: one pass for both.
std::size_t upperCaseAscii(char* text) {
  char* at = text;
  for (; *at != '\0'; ++at) {
    if (*at >= 'a' && *at <= 'z') *at = static_cast<char>(*at - 'a' + 'A');
  }
  return static_cast<std::size_t>(at - text);
}

// The 26 ASCII letters of eight bytes upper-cased at once: a byte's low seven bits pushed past
// 0x7F from 'a' on and again past 'z' mark a letter, where the byte itself is below 0x80.
std::uint64_t upperCaseWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = kOnes * 0x80;
  const std::uint64_t low = word & ~kHigh;
  const std::uint64_t fromA = low + kOnes * (0x80 - 'a'), pastZ = low + kOnes * (0x80 - 'z' - 1);
  return word ^ (((fromA ^ pastZ) & ~word & kHigh) >> 2);
}

// Fills the first `kLimit` bytes of `field` with an upper-cased copy of `text` up to its first
// zero byte, cut where utf8CutPoint says and zero-filled, the text untouched; the bytes after
// them are left as they are. Word by word, each read from the text as a whole where it can be (a
// word put together in memory first would wait for its bytes to be stored).
template <std::size_t kLimit>
void copyUpperCased(char* field, std::string_view text) {
  // Only whether the text runs past the limit counts, so no byte past that one is looked at.
  const std::size_t looked = std::min(text.size(), kLimit + 1);
  const std::size_t length = Selection::fieldText(text.data(), looked).size();
  const std::size_t kept = length <= kLimit ? length : utf8CutPoint(text.data(), kLimit);
  const char* const from = text.data();
  for (std::size_t at = 0; at < kLimit; at += 8) {
    std::uint64_t word = 0;
    if (at + 8 <= kept) {
      std::memcpy(&word, from + at, 8);
    } else if (at < kept) {
      const std::size_t left = kept - at;
      if (kept >= 8) {
        // The word that ends where the text is cut, its bytes before `at` shifted away.
        std::memcpy(&word, from + kept - 8, 8);
        word >>= 8 * (8 - left);
      } else {
        for (std::size_t i = 0; i < left; ++i) {
          word |= std::uint64_t{static_cast<unsigned char>(from[at + i])} << (8 * i);
        }
      }
    }
    word = upperCaseWord(word);
    std::memcpy(field + at, &word, std::min<std::size_t>(8, kLimit - at));
  }
}

}  // namespace

Selection::Selection() : title{}, owner{}, length{}, year{0} {
  std::memcpy(title, "UNKNOWN", 7);
  std::memcpy(owner, "UNKNOWN", 7);
}

void Selection::set(char* newTitle, char* newOwner, Duration newLength, std::int32_t newYear) {
  // The caller's strings upper-cased in place, then stored by the one rule of the other set().
  const std::string_view upperTitle(newTitle, upperCaseAscii(newTitle));
  const std::string_view upperOwner(newOwner, upperCaseAscii(newOwner));
  set(upperTitle, upperOwner, newLength, newYear);
}

void Selection::set(std::string_view newTitle, std::string_view newOwner, Duration newLength,
                    std::int32_t newYear) {
  copyUpperCased<kTitleMax>(title, newTitle);
  copyUpperCased<kOwnerMax>(owner, newOwner);
  year = newYear;
  length = newLength;
}
