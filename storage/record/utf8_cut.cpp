// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record/utf8_cut.h"

namespace {

// Bytes of a sequence that starts with `lead`, by the lead alone, or 0 for a continuation byte
// or a byte that leads nothing.
std::size_t leadLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 0;
  if (lead >= 0xC0) return 2;
  return lead < 0x80 ? 1 : 0;
}

}  // namespace

std::size_t utf8CutPoint(const char* text, std::size_t limit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t start = limit; start > 0 && limit - start < 3;) {
    --start;
    const std::size_t length = leadLength(bytes[start]);
    if (length == 0) continue;  // a continuation byte: the character began earlier
    return start + length > limit ? start : limit;
  }
  return limit;
}
