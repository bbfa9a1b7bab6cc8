// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/display_text.h"

#include <cstddef>

#include "storage/rules/utf8_text.h"

namespace {

void appendLatin1(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    appendUtf8(out, static_cast<unsigned char>(c));  // a Latin-1 byte is its code point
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
    const bool starts = !utf8 || !isContinuationByte(bytes[cut]);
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
