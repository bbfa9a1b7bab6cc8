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
