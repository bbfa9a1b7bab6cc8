// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/terminal_text.h"

#include <clocale>
#include <cwchar>

#include "rules/display_text.h"

namespace {

// Prepares text for a terminal and measures it. A field is first brought to UTF-8, then walked one
// code point at a time, with control characters replaced; messageText shortens and quotes the
// field before that same path. displayWidth walks its argument directly, so it must be given valid
// UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The code point at `p` of valid UTF-8, and how many bytes it took.
char32_t decode(const unsigned char* p, std::size_t& length) {
  // Only the lead byte chooses the length, so the bytes after it must be there.
  if (p[0] < 0x80) {
    length = 1;
    return p[0];
  }
  if (p[0] < 0xE0) {
    length = 2;
    // For example, C3 A9 gives 0x03 << 6 | 0x29, which is 0xE9.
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

template <typename Each>
void forEachCodePoint(std::string_view utf8, Each each) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = p + utf8.size();
  while (p < end) {
    std::size_t length;
    const char32_t code = decode(p, length);
    each(code, std::string_view(reinterpret_cast<const char*>(p), length));
    p += length;
  }
}

bool isControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// wcwidth needs a UTF-8 character type; C.UTF-8 is built into the C library.
bool haveUtf8Widths() {
  static const bool ready = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  return ready;
}

}  // namespace

std::string terminalText(std::string_view field) {
  std::string utf8;
  appendAsUtf8(utf8, field);
  std::string shown;
  // Only a first estimate: a one-byte control character grows to the three bytes of the
  // replacement.
  shown.reserve(utf8.size());
  forEachCodePoint(utf8, [&](char32_t code, std::string_view bytes) {
    shown += isControl(code) ? kReplacement : bytes;
  });
  return shown;
}

std::size_t displayWidth(std::string_view utf8) {
  const bool widths = haveUtf8Widths();
  std::size_t columns = 0;
  forEachCodePoint(utf8, [&](char32_t code, std::string_view) {
    const int width = widths ? ::wcwidth(static_cast<wchar_t>(code)) : 1;
    // wcwidth gives -1 for a character it cannot print; that counts as no columns, so the sum
    // never goes backwards.
    columns += width > 0 ? static_cast<std::size_t>(width) : 0;
  });
  return columns;
}

std::string messageText(std::string_view field, std::size_t most) {
  return terminalText(quotedText(field, most));
}
