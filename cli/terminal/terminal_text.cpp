// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/terminal/terminal_text.h"

#include <clocale>
#include <cwchar>

#include "storage/rules/display_text.h"
#include "storage/rules/utf8_text.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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
  shown.reserve(utf8.size());
  forEachCodePoint(utf8, [&](char32_t code, std::string_view bytes) {
    shown += isControl(code) ? kReplacement : bytes;
  });
  return shown;
}

namespace {

// The C library's widths of the characters of one and two UTF-8 bytes, asked for once: most
// characters of a title are among them.
struct NarrowWidths {
  NarrowWidths() {
    const bool widths = haveUtf8Widths();
    for (char32_t code = 0; code < kCount; ++code) {
      const int width = widths ? ::wcwidth(static_cast<wchar_t>(code)) : 1;
      columns[code] = static_cast<unsigned char>(width > 0 ? width : 0);
    }
  }
  static constexpr char32_t kCount = 0x800;
  unsigned char columns[kCount];
};

}  // namespace

std::size_t displayWidth(std::string_view utf8) {
  static const NarrowWidths narrow;
  const bool widths = haveUtf8Widths();
  std::size_t columns = 0;
  forEachCodePoint(utf8, [&](char32_t code, std::string_view) {
    if (code < NarrowWidths::kCount) {
      columns += narrow.columns[code];
      return;
    }
    const int width = widths ? ::wcwidth(static_cast<wchar_t>(code)) : 1;
    columns += width > 0 ? static_cast<std::size_t>(width) : 0;
  });
  return columns;
}

std::string messageText(std::string_view field, std::size_t most) {
  return terminalText(quotedText(field, most));
}
