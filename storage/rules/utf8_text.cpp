// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/utf8_text.h"

#include <bit>

namespace {

// How far `bytes` are UTF-8: the bytes up to the first that begins no character, and whether
// from there they are a character's valid lead and continuation bytes that the end cut short.
struct Utf8Scan {
  std::size_t valid;
  bool cutShort;
};

Utf8Scan scanUtf8(std::string_view bytes) {
  const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = start;
  const auto* const end = p + bytes.size();
  const auto stop = [&](bool cutShort) {
    return Utf8Scan{static_cast<std::size_t>(p - start), cutShort};
  };
  while (p != end) {
    // Eight ASCII bytes at a time, and up to the first byte beyond ASCII at once: most of a
    // text is ASCII.
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t high = word & utf8_words::kHigh;
      if (high == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(high) / 8;
    }
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // Two bytes whole, the most common beyond ASCII (accented letters, Greek, Cyrillic).
    if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && isContinuationByte(p[1])) {
      p += 2;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range, narrower for a few leads
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return stop(false);
    }
    const auto left = static_cast<std::size_t>(end - p);
    // The second byte's range holds for a character cut short too: no more bytes could make an
    // overlong form, a surrogate or a code point past U+10FFFF one.
    if (left >= 2 && (p[1] < low || p[1] > high)) return stop(false);
    if (left < length) {
      bool continued = true;
      for (std::size_t i = 2; i < left; ++i) continued = continued && isContinuationByte(p[i]);
      return stop(continued);
    }
    for (std::size_t i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return stop(false);
    }
    p += length;
  }
  return stop(false);
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  return scanUtf8(bytes).valid == bytes.size();
}

bool isUtf8CutShort(std::string_view bytes) {
  const Utf8Scan scan = scanUtf8(bytes);
  return scan.valid == bytes.size() || scan.cutShort;
}

char32_t decodeUtf8(const unsigned char* p, std::size_t& length) {
  if (p[0] < 0x80) {
    length = 1;
    return p[0];
  }
  if (p[0] < 0xE0) {
    length = 2;
    return (char32_t{p[0]} & 0x1F) << 6 | (p[1] & 0x3F);
  }
  if (p[0] < 0xF0) {
    length = 3;
    return (char32_t{p[0]} & 0x0F) << 12 | (char32_t{p[1]} & 0x3F) << 6 | (p[2] & 0x3F);
  }
  length = 4;
  return (char32_t{p[0]} & 0x07) << 18 | (char32_t{p[1]} & 0x3F) << 12 |
         (char32_t{p[2]} & 0x3F) << 6 | (p[3] & 0x3F);
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}
