// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record/selection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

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

// The `size` bytes (1 to 7) at `text` as the low bytes of a word, the rest zero: two loads that
// overlap, or the first, middle and last bytes, with no loop over them.
std::uint64_t shortText(const char* text, std::size_t size) {
  if (size >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, text, 4);
    std::memcpy(&last, text + size - 4, 4);
    return first | std::uint64_t{last} << (8 * (size - 4));
  }
  const auto byte = [&](std::size_t at) {
    return std::uint64_t{static_cast<unsigned char>(text[at])} << (8 * at);
  };
  return byte(0) | byte(size / 2) | byte(size - 1);
}

// Fills the first `kLimit` bytes of `field` with an upper-cased copy of `text` up to its first
// zero byte, cut where utf8CutPoint says and zero-filled, the text untouched; the bytes after
// them are left as they are. Word by word, each read from the text as a whole where it can be (a
// word put together in memory first would wait for its bytes to be stored), the one the text
// ends in made once, before. Inlined into set(), which the in-place set() calls too, so that the
// two copies stay one call (called apart, an import of a million rows took 2 % longer).
template <std::size_t kLimit>
[[gnu::always_inline]] inline void copyUpperCased(char* field, std::string_view text) {
  // Only whether the text runs past the limit counts, so no byte past that one is looked at.
  const std::size_t looked = std::min(text.size(), kLimit + 1);
  const std::size_t length = Selection::fieldText(text.data(), looked).size();
  const std::size_t kept = length <= kLimit ? length : utf8CutPoint(text.data(), kLimit);
  const char* const from = text.data();
  const std::size_t whole = kept / 8, rest = kept % 8;
  // The word the text ends in, its bytes past the text zero: read where the text ends, so that
  // no byte past it is read.
  std::uint64_t end = 0;
  if (rest != 0) {
    if (kept >= 8) {
      std::memcpy(&end, from + kept - 8, 8);
      end >>= 8 * (8 - rest);
    } else {
      end = shortText(from, kept);
    }
  }
  [&]<std::size_t... W>(std::index_sequence<W...>) {
    const auto put = [&](std::size_t w) {
      std::uint64_t word = w == whole ? end : 0;
      if (w < whole) std::memcpy(&word, from + 8 * w, 8);
      word = upperCaseWord(word);
      std::memcpy(field + 8 * w, &word, std::min<std::size_t>(8, kLimit - 8 * w));
    };
    (put(W), ...);
  }
  (std::make_index_sequence<(kLimit + 7) / 8>());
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
