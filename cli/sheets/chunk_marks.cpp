// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/chunk_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void ChunkMarks::find(std::string_view chunk, char separator) {
  base_ = chunk.data();
  end_ = base_ + chunk.size();
  words_ = (chunk.size() + 63) / 64;
  // And one word more, of no marks, for spanEnd() to read past the last.
  ends_.assign(words_ + 1, 0);
  separators_.assign(words_ + 1, 0);
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'),
                other = _mm_set1_epi8(separator);
  for (; at + 64 <= chunk.size(); at += 64) {
    std::uint64_t ends = 0, separators = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(base_ + at + 16 * part));
      const __m128i hits =
          _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                       _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
      ends |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
      separators |=
          std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, other)))}
          << (16 * part);
    }
    ends_[at / 64] = ends;
    separators_[at / 64] = separators;
  }
#endif
  // The rest a byte at a time; no bit past the chunk's end is set.
  for (; at < chunk.size(); at += 64) {
    std::uint64_t ends = 0, separators = 0;
    for (std::size_t i = 0; at + i < chunk.size() && i < 64; ++i) {
      const char c = base_[at + i];
      ends |= std::uint64_t{c == '"' || c == '\r' || c == '\n'} << i;
      separators |= std::uint64_t{c == separator} << i;
    }
    ends_[at / 64] = ends;
    separators_[at / 64] = separators;
  }
}
