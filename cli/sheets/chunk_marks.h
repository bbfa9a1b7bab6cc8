// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Where the bytes of a chunk lie that can end a span of a field, a bit for each byte, 64 to a
// word: a quote, a CR or an LF, and the separator. Found for the whole chunk at once, 16 bytes a
// step with no branch on them, so that the end of each span is one look at a word (most fields
// end within it) rather than a search with a branch of its own at every field.
class ChunkMarks {
 public:
  // Marks `chunk`, whose bytes must stay where they are while spans are looked for in it.
  void find(std::string_view chunk, char separator);

  // The first byte from `p` on (within the chunk) that ends a span of a field: a quote, a CR, an
  // LF, or, outside quotes, the separator. The chunk's end when there is none.
  [[gnu::always_inline]] const char* spanEnd(const char* p, bool quoted) const {
    const auto at = static_cast<std::size_t>(p - base_);
    std::size_t word = at / 64;
    if (word >= words_) return end_;
    const auto marks = [&](std::size_t at) { return ends_[at] | (quoted ? 0 : separators_[at]); };
    // The 64 bytes from `p` on, from its word and the next (the one past the last is 0): a span
    // shorter than that ends with no further look.
    const std::size_t shift = at % 64;
    std::uint64_t bits = marks(word) >> shift | (marks(word + 1) << 1) << (63 - shift);
    if (bits != 0) return p + std::countr_zero(bits);
    for (++word; word < words_; ++word) {  // its first bits, looked at above, hold none
      bits = marks(word);
      if (bits != 0) return base_ + 64 * word + std::countr_zero(bits);
    }
    return end_;
  }

 private:
  const char* base_ = nullptr;
  const char* end_ = nullptr;
  std::size_t words_ = 0;
  std::vector<std::uint64_t> ends_, separators_;
};
