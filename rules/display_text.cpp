// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/display_text.h"

#include <cstddef>

bool isUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p != end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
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
      return false;
    }
    if (static_cast<std::size_t>(end - p) < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += length;
  }
  return true;
}

namespace {

void appendLatin1(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
}

}  // namespace

void appendAsUtf8(std::string& out, std::string_view bytes) {
  if (isUtf8(bytes)) {
    out.append(bytes);
  } else {
    appendLatin1(out, bytes);
  }
}

std::string displayText(std::string_view bytes) {
  std::string text;
  appendAsUtf8(text, bytes);
  return text;
}

std::string quotedText(std::string_view bytes, std::size_t most) {
  // Only the start is decoded: a Latin-1 byte is one character, a UTF-8 character starts at any
  // byte that is no continuation byte.
  const bool utf8 = isUtf8(bytes);
  std::size_t cut = 0;
  for (std::size_t characters = 0; cut < bytes.size(); ++cut) {
    const bool starts = !utf8 || (static_cast<unsigned char>(bytes[cut]) & 0xC0) != 0x80;
    if (starts && characters++ == most) break;
  }
  std::string quoted;
  if (utf8) {
    quoted.assign(bytes.substr(0, cut));
  } else {
    appendLatin1(quoted, bytes.substr(0, cut));
  }
  if (cut < bytes.size()) quoted += "\u2026";
  return quoted;
}
