/*
 * Checks the way from stored bytes to text fit for a terminal. Bytes that are not valid UTF-8 are
 * read as Latin-1, both when text is converted and when it is quoted in a message. The later tests
 * build on that: control characters are replaced, widths are counted in columns and quotes are cut
 * by characters, so none of these may work on bytes alone.
 */
#include "cli/text.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/terminal_text.h"

namespace {

TEST(Utf8, ValidTextIsKeptAndAnythingElseIsReadAsLatin1) {
  struct Case {
    const char* what;
    std::string bytes;
    // The refused cases sit just outside the rules: C0 80 spells U+0000 in two bytes, ED A0 80
    // would be U+D800, and F4 90 80 80 would be U+110000, one past the highest code point.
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

TEST(TerminalText, ControlCharactersAreShownAsReplacementMarks) {
  // The expected literal is split before C because a hex escape takes in every hex digit that
  // follows it.
  EXPECT_EQ(terminalText("A\x1B[2JB\tC"),
            "A\xEF\xBF\xBD[2JB\xEF\xBF\xBD"
            "C");
  // 0x9B read as Latin-1 is the one-byte form of the escape that starts a terminal command.
  EXPECT_EQ(terminalText("X\x9B"), "X\xEF\xBF\xBD");
  // 0x8B is a control character as a Latin-1 byte, but here it is the second half of a letter and
  // must stay.
  EXPECT_EQ(terminalText("ZO\xC3\x8B"), "ZO\xC3\x8B");
}

TEST(TerminalText, WidthCountsColumnsNotBytes) {
  EXPECT_EQ(displayWidth("ABC"), 3u);
  EXPECT_EQ(displayWidth("ZO\xC3\x8B"), 3u);
  EXPECT_EQ(displayWidth("\xE6\x97\xA5\xE6\x9C\xAC"), 4u);  // two wide characters
}

TEST(TerminalText, MessagesQuoteAtMostTheirLimitAndNeverHalfACharacter) {
  const std::string ellipsis = "\xE2\x80\xA6";
  // A text of exactly the limit gets no ellipsis.
  EXPECT_EQ(messageText(std::string(32, 'A')), std::string(32, 'A'));
  EXPECT_EQ(messageText(std::string(1 << 20, 'A')), std::string(32, 'A') + ellipsis);
  std::string letters;  // 33 two-byte letters: 32 are kept whole
  for (int i = 0; i < 33; ++i) letters += "\xC3\x8B";
  EXPECT_EQ(messageText(letters), letters.substr(0, 64) + ellipsis);
  // Each lone 0xC9 grows to two bytes, and the limit still counts characters: 32 * 2 + 3 = 67
  // bytes.
  EXPECT_EQ(messageText(std::string(40, '\xC9')).size(), 32 * 2 + ellipsis.size()) << "Latin-1";
}

}  // namespace
