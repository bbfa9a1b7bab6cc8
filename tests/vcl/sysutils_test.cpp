#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(StrToInt, AcceptsSignedDecimalsInThe32BitRange) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"0", 0},   {"1979", 1979},          {"-1999", -1999},         {"+7", 7},
      {"007", 7}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsEverythingElseNamingTheText) {
  const char* rejected[] = {
      "",             // empty
      " ",            // a blank counts as text, and is no number
      " 12",          // blanks around the digits
      "12 ",          //
      "abc",          //
      "12a",          // trailing garbage
      "+",            // a sign alone
      "-",            //
      "--1",          // two signs
      "+-1",          //
      "1.5",          // not an integer
      "0x10",         // no other notation
      "2147483648",   // just out of range
      "-2147483649",  //
      "99999999999999999999999",
  };
  for (const char* text : rejected) {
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
