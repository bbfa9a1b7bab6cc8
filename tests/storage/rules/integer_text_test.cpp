// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/integer_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/integer_text_cases.h"

namespace {

// The same table as the layer's StrToInt: one integer rule, which SUBMIT and import both apply.
TEST(ParseInt32, FollowsTheEntryWindowsIntegerRule) {
  for (const auto& c : integer_text_cases::kAccepted)
    EXPECT_EQ(parseInt32(c.text), c.value) << c.text;
  for (const char* text : integer_text_cases::kRejected) {
    EXPECT_EQ(parseInt32(text), std::nullopt) << "'" << text << "'";
  }
}

// A sheet's whole number written as a decimal; anything else is left for the integer rule.
TEST(WithoutZeroFraction, TakesOffOnlyAFractionOfZeros) {
  for (const auto& [text, kept] : {std::pair{"1979.0", "1979"},
                                   {"2.00", "2"},
                                   {"-3.", "-3"},
                                   {"10.0", "10"},
                                   {"0.0", "0"},
                                   {"1979", "1979"},
                                   {"1980", "1980"},
                                   {"2.5", "2.5"},
                                   {"2.50", "2.50"},
                                   {".0", ".0"},
                                   {"-.0", "-.0"},
                                   {"1.0.0", "1.0.0"},
                                   {"", ""},
                                   {"x.0", "x.0"}}) {
    EXPECT_EQ(withoutZeroFraction(text), kept) << text;
  }
}

// Every byte at every place of every length it takes: only digits, one to eight, are such a
// number, and each is one parseInt32 takes as it stands.
TEST(IsShortDigits, OnlyOneToEightDigitsAndEachReadsAsItStands) {
  EXPECT_FALSE(isShortDigits(""));
  EXPECT_FALSE(isShortDigits("123456789"));
  for (std::size_t size = 1; size <= 8; ++size) {
    const std::string nines(size, '9'), zeros(size, '0');
    EXPECT_TRUE(isShortDigits(nines)) << size;
    EXPECT_TRUE(isShortDigits(zeros)) << size;
    EXPECT_EQ(parseInt32(nines), std::stoi(nines));
    EXPECT_EQ(parseInt32(zeros), 0);
    // Each digit in each place: the value is put together in the right order.
    for (std::size_t place = 0; place < size; ++place) {
      for (char digit = '1'; digit <= '9'; ++digit) {
        std::string text = std::string(size, '0');
        text[place] = digit;
        text[size - 1] = text[size - 1] == '0' ? '7' : text[size - 1];
        EXPECT_EQ(parseInt32(text), std::stoi(text)) << text;
      }
    }
    for (std::size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = (at % 2 == 0 ? nines : zeros);
        text[at] = static_cast<char>(byte);
        EXPECT_EQ(isShortDigits(text), byte >= '0' && byte <= '9')
            << size << " " << at << " " << byte;
      }
    }
  }
}

// Every text of one to four digits, leading zeros and all: the value parseInt32 gives.
TEST(FewDigitsValue, EveryOneToFourDigitsAsParseInt32ReadsThem) {
  for (std::size_t size = 1; size <= 4; ++size) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < size; ++i) count *= 10;
    for (std::size_t n = 0; n < count; ++n) {
      std::string text = std::to_string(n);
      text.insert(0, size - text.size(), '0');
      ASSERT_EQ(fewDigitsValue(text), parseInt32(text)) << text;
    }
  }
}

}  // namespace
