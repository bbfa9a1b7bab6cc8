// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/display_text.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/rules/utf8_text.h"

namespace {

TEST(Utf8, ValidTextIsKeptAndAnythingElseIsReadAsLatin1) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"ASCII", "HELLO", true},
      {"two-byte letter", "ZO\xC3\x8B", true},
      {"four-byte emoji", "\xF0\x9F\x8E\xAC", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"Latin-1 letter", "CAF\xC9", false},
      {"overlong two-byte", "\xC0\x80", false},
      {"overlong three-byte", "\xE0\x80\x80", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short at the end", "AB\xE2\x82", false},
      {"a lone continuation byte", "\x80", false},
      {"0xFF", "\xFF", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isUtf8(c.bytes), c.valid) << c.what;
    std::string out;
    appendAsUtf8(out, c.bytes);
    EXPECT_TRUE(isUtf8(out)) << c.what;
    if (c.valid) {
      EXPECT_EQ(out, c.bytes) << c.what;
    }
  }
  std::string latin1;
  appendAsUtf8(latin1, "CAF\xC9 \xFF");
  EXPECT_EQ(latin1, "CAF\xC3\x89 \xC3\xBF");
}

TEST(DisplayText, ALeadingByteOrderMarkIsTextOfTheField) {
  // Shown and exported as U+FEFF, so that a CSV of it imports back to the same bytes.
  EXPECT_EQ(displayText("\xEF\xBB\xBF"
                        "ABC"),
            "\xEF\xBB\xBF"
            "ABC");
  EXPECT_EQ(displayText("\xEF\xBB\xBF"
                        "\xC9"),
            "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\x89")
      << "Latin-1";
}

// The start of a rejected text, in characters: a long paste gives a short message, and no
// character is cut in two, whether the text is UTF-8 or read as Latin-1.
TEST(QuotedText, KeepsTheFirst32CharactersAndMarksACut) {
  const std::string ellipsis = "\u2026";
  const std::string e = "\u00e9";          // two bytes in UTF-8
  const std::string smile = "\U0001F600";  // four
  auto times = [](const std::string& piece, int n) {
    std::string whole;
    for (int i = 0; i < n; ++i) whole += piece;
    return whole;
  };
  const struct {
    const char* what;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"empty", "", ""},
      {"32 characters, whole", std::string(32, 'x'), std::string(32, 'x')},
      {"33 characters", std::string(33, 'x'), std::string(32, 'x') + ellipsis},
      {"2 MB", std::string(2 << 20, 'x'), std::string(32, 'x') + ellipsis},
      {"two-byte characters", times(e, 40), times(e, 32) + ellipsis},
      {"four-byte characters", times(smile, 33), times(smile, 32) + ellipsis},
      {"Latin-1: each byte a character", std::string(40, '\xC9'), times("\xC3\x89", 32) + ellipsis},
      {"UTF-8 at the start, Latin-1 further on", times(e, 10) + std::string(40, 'x') + "\xFF",
       times("\xC3\x83\xC2\xA9", 10) + std::string(12, 'x') + ellipsis},
      {"a control character is kept", "\x1B[2J", "\x1B[2J"},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedText(c.text), c.quoted) << c.what;
  EXPECT_EQ(quotedText("ABCDEF", 3), "ABC" + ellipsis);
}

}  // namespace
