// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/integer_text_cases.h"

namespace {

// Checks StrToInt, IntToStr and a few AnsiString basics. The StrToInt cases run over shared tables
// of accepted and rejected texts, then pin down its error: the message, the shortening of a long
// text, and that it can be caught as Exception.
TEST(StrToInt, AcceptsSignedDecimalsInThe32BitRange) {
  for (const auto& c : integer_text_cases::kAccepted)
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsEverythingElseNamingTheText) {
  for (const char* text : integer_text_cases::kRejected) {
    try {
      StrToInt(text);
      // Reached only when nothing was thrown. It records the failure without ending the test, so
      // the remaining texts are still tried.
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.Message.c_str()).find("'" + std::string(text) + "'"),
                std::string::npos)
          << e.Message;
    }
  }
}

// The message is the entry rules' own, which quotes a long text by its start (quotedText).
TEST(StrToInt, QuotesOnlyTheStartOfALongText) {
  // 33 bytes is one more than the 32 the message keeps; 2 << 20 gives 2,097,152 bytes.
  for (const std::string& text : {std::string(33, '9'), std::string(2 << 20, 'x')}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted " << text.size() << " bytes";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message, "'" + text.substr(0, 32) + "\u2026' is not a valid integer value");
    }
  }
}

TEST(StrToInt, ItsErrorIsAnException) {
  EXPECT_THROW(StrToInt("x"), Exception);
}

TEST(IntToStr, GivesPlainDecimalDigits) {
  EXPECT_EQ(IntToStr(5), "5");
  EXPECT_EQ(IntToStr(-1999), "-1999");
  // The lowest int has no positive counterpart, so a conversion that negated it first would
  // overflow.
  EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
}

TEST(AnsiString, BasicOperations) {
  const AnsiString none(nullptr);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_STREQ(none.c_str(), "");
  const AnsiString name("clips.dat");
  EXPECT_EQ(name.Length(), 9);
  EXPECT_TRUE(name == "clips.dat");
  EXPECT_TRUE("clips.dat" == name);
  EXPECT_FALSE(name == "clips");
}

}  // namespace
