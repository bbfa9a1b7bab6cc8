// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/length_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LengthText, EachFormASheetOrAUserWritesGivesItsParts) {
  struct Case {
    const char* text;
    std::int32_t hours, minutes, seconds;
  } cases[] = {
      {"2:01:09", 2, 1, 9},
      {"1:48", 1, 48, 0},  // two parts are hours and minutes, as a film's length is written
      {"108", 1, 48, 0},   // one is minutes
      {"170", 2, 50, 0},
      {"117.0", 1, 57, 0},  // a sheet's number column
      {"0", 0, 0, 0},
      {"5220", 87, 0, 0},                   // beyond a day: Duration's clamp decides
      {"128849018879", 2147483647, 59, 0},  // the most minutes whose hours fit 32 bits
      // Parts as written, left for Duration to make 0, as the entry window's boxes are.
      {"0:90:00", 0, 90, 0},
      {"00:00:90", 0, 0, 90},
      {"26:15:00", 26, 15, 0},  // a sheet's [h]:mm:ss duration
      {"-1:-30:00", -1, -30, 0},
      {"+1:02:03", 1, 2, 3},
      {"2147483647:59:59", 2147483647, 59, 59},
      // A length formatted as a time of day on a twelve-hour clock.
      {"02:02:00 AM", 2, 2, 0},
      {"2:02 am", 2, 2, 0},
      {"12:30 AM", 0, 30, 0},
      {"12:05:09 PM", 12, 5, 9},
      {"01:10:00PM", 13, 10, 0},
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
  for (const char* text :
       {"", ":", "1:", ":30", "1::30", "1:02:03:04", "-5", "+5", " 108", "108 ", "108 min", "1h48",
        "1.5", "1,5", "0x10",
        "١٠٨",  // Arabic-Indic digits
        "128849018880", "2147483648:00", "9999999999999999999",
        // a twelve-hour time is a clock's: hours 1 to 12, two-digit parts
        "13:00 PM", "0:30 AM", "2:2 AM", "2:02:60 AM", "AM", "2 PM", "2:02  AM", "2:02 XM"}) {
    EXPECT_FALSE(parseLength(text)) << text;
  }
}

// What pandas writes for a Timedelta, to the second, the days as hours past 23.
TEST(LengthText, APandasTimedeltaGivesItsPartsToTheNearestSecond) {
  struct Case {
    const char* text;
    std::optional<LengthParts> length;
  } cases[] = {
      {"0 days 02:02:00", LengthParts{2, 2, 0}},
      {"1 days 00:05:00.500000000", LengthParts{24, 5, 1}},
      {"1 day 00:05:00.499999999", LengthParts{24, 5, 0}},
      {"+0 days 01:48:09", LengthParts{1, 48, 9}},
      {"0 days +01:48:09", LengthParts{1, 48, 9}},
      {"1000000 days 23:59:59", LengthParts{24'000'023, 59, 59}},
      {"1000001 days 00:00:00", std::nullopt},
      {"-1 days +23:00:00", std::nullopt},
      {"0 days 2:02:00", std::nullopt},
      {"0 days 02:02", std::nullopt},
      {"0 days 02:02:00.", std::nullopt},
      {"0 days 02:02:00.5x", std::nullopt},
      {"02:02:00", std::nullopt},
      {"days 02:02:00", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<LengthParts> length = lengthOfTimedelta(c.text);
    ASSERT_EQ(length.has_value(), c.length.has_value()) << c.text;
    if (!length) continue;
    EXPECT_EQ(length->hours, c.length->hours) << c.text;
    EXPECT_EQ(length->minutes, c.length->minutes) << c.text;
    EXPECT_EQ(length->seconds, c.length->seconds) << c.text;
  }
}

}  // namespace
