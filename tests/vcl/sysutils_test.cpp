#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/integer_text_cases.h"

namespace {

TEST(StrToInt, AcceptsSignedDecimalsInThe32BitRange) {
  for (const auto& c : integer_text_cases::kAccepted)
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsEverythingElseNamingTheText) {
  for (const char* text : integer_text_cases::kRejected) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.Message.c_str()).find("'" + std::string(text) + "'"),
                std::string::npos)
          << e.Message;
    }
  }
}

// A long text is quoted by its first 32 characters and an ellipsis, cut before a character's
// first byte; bytes that are no UTF-8 are cut within 128 bytes.
TEST(StrToInt, QuotesOnlyTheStartOfALongText) {
  const std::string e = "\u00e9";          // two bytes in UTF-8
  const std::string smile = "\U0001F600";  // four
  auto times = [](const std::string& piece, int n) {
    std::string whole;
    for (int i = 0; i < n; ++i) whole += piece;
    return whole;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"32 characters, whole", std::string(32, 'x'), std::string(32, 'x')},
      {"33 characters", std::string(33, 'x'), std::string(32, 'x') + "\u2026"},
      {"33 digits out of range", std::string(33, '9'), std::string(32, '9') + "\u2026"},
      {"2 MB", std::string(2 << 20, 'x'), std::string(32, 'x') + "\u2026"},
      {"two-byte characters", times(e, 40), times(e, 32) + "\u2026"},
      {"four-byte characters", times(smile, 33), times(smile, 32) + "\u2026"},
      {"no UTF-8 at all", std::string(1000, '\x80'), std::string(128, '\x80') + "\u2026"},
      {"a character across the byte bound", std::string(127, '\x80') + e + "x",
       std::string(127, '\x80') + "\u2026"},
  };
  for (const Case& c : cases) {
    try {
      StrToInt(c.text);
      ADD_FAILURE() << "accepted " << c.what;
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message, "'" + c.quoted + "' is not a valid integer value") << c.what;
    }
  }
}

TEST(StrToInt, ItsErrorIsAnException) {
  EXPECT_THROW(StrToInt("x"), Exception);
}

TEST(IntToStr, GivesPlainDecimalDigits) {
  EXPECT_EQ(IntToStr(5), "5");
  EXPECT_EQ(IntToStr(-1999), "-1999");
  EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
}

TEST(AnsiString, FromAFixedFieldStopsAtTheFirstNulOrTheFieldEnd) {
  const char field[40] = {'A', 'B', '\0', 'C'};
  EXPECT_EQ(AnsiString(field, sizeof field), "AB");

  char full[40];
  for (char& c : full) c = 'X';  // no NUL in the field at all
  const AnsiString whole(full, sizeof full);
  EXPECT_EQ(whole.Length(), 40);
  EXPECT_EQ(whole, std::string(40, 'X'));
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
