// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/length_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LengthText, OneValueInEachNotationCarriedIntoTheLargerUnit) {
  struct Case {
    const char* text;
    std::int32_t hours, minutes, seconds;
  } cases[] = {
      {"2:01:09", 2, 1, 9},
      {"1:48", 1, 48, 0},  // two parts are hours and minutes, as a film's length is written
      {"108", 1, 48, 0},   // one is minutes
      {"170", 2, 50, 0},
      {"0", 0, 0, 0},
      {"00:00:90", 0, 1, 30},
      {"1:75:00", 2, 15, 0},
      {"5220", 87, 0, 0},  // beyond a day: the caller's clamp decides
      {"0:59:3600", 1, 59, 0},
      {"2147483647:59:59", 2147483647, 59, 59},
      {"128849018879", 2147483647, 59, 0},  // the most minutes whose hours fit 32 bits
  };
  for (const Case& c : cases) {
    const std::optional<LengthParts> length = parseLength(c.text);
    ASSERT_TRUE(length) << c.text;
    EXPECT_EQ(length->hours, c.hours) << c.text;
    EXPECT_EQ(length->minutes, c.minutes) << c.text;
    EXPECT_EQ(length->seconds, c.seconds) << c.text;
  }
}

TEST(LengthText, AnythingElseIsNoLength) {
  for (const char* text : {"",
                           ":",
                           "1:",
                           ":30",
                           "1::30",
                           "1:02:03:04",
                           "-5",
                           "+5",
                           "-1:30",
                           " 108",
                           "108 ",
                           "108 min",
                           "1h48",
                           "1.5",
                           "1,5",
                           "0x10",
                           "١٠٨",  // Arabic-Indic digits
                           "128849018880",
                           "2147483648:00",
                           "2147483647:60:00",
                           "9999999999999999999"}) {
    EXPECT_FALSE(parseLength(text)) << text;
  }
}

}  // namespace
