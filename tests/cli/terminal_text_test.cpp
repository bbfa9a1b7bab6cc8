// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "cli/terminal/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalText, ControlCharactersAreShownAsReplacementMarks) {
  EXPECT_EQ(terminalText("A\x1B[2JB\tC"),
            "A\xEF\xBF\xBD[2JB\xEF\xBF\xBD"
            "C");
  // 0x9B read as Latin-1 is the one-byte form of the escape that starts a terminal command.
  EXPECT_EQ(terminalText("X\x9B"), "X\xEF\xBF\xBD");
  EXPECT_EQ(terminalText("ZO\xC3\x8B"), "ZO\xC3\x8B");
}

TEST(TerminalText, WidthCountsColumnsNotBytes) {
  EXPECT_EQ(displayWidth("ABC"), 3u);
  EXPECT_EQ(displayWidth("ZO\xC3\x8B"), 3u);
  EXPECT_EQ(displayWidth("\xE6\x97\xA5\xE6\x9C\xAC"), 4u);  // two wide characters
}

TEST(TerminalText, MessagesQuoteTheStartOfATextSafelyForTheTerminal) {
  const std::string ellipsis = "\xE2\x80\xA6";
  EXPECT_EQ(messageText(std::string(1 << 20, 'A')), std::string(32, 'A') + ellipsis);
  std::string letters;  // an escape, then Latin-1 letters: 32 characters in all are kept
  for (int i = 0; i < 28; ++i) letters += "\xC3\x89";
  EXPECT_EQ(messageText("\x1B[2J" + std::string(40, '\xC9')),
            "\xEF\xBF\xBD[2J" + letters + ellipsis);
}

}  // namespace
