// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/cell_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// A sheet's day count, from 1899-12-30, as the calendar date it is.
TEST(CellText, ADateSerialIsItsDayInTheCalendar) {
  const struct {
    double days;
    const char* date;
  } cases[] = {
      {0, "1899-12-30"},       {1, "1899-12-31"},        {59, "1900-02-27"},
      {61, "1900-03-01"},      {25569, "1970-01-01"},    {36526, "2000-01-01"},
      {36585, "2000-02-29"},   {44927.75, "2023-01-01"}, {-1, "1899-12-29"},
      {2958465, "9999-12-31"},
  };
  for (const auto& [days, date] : cases) EXPECT_EQ(dateText(days), date) << days;
}

// H:MM:SS to the nearest second, the hours unbounded, the same bytes on either side of what a
// record's hours hold.
TEST(CellText, ADurationIsHoursMinutesAndSeconds) {
  constexpr long long kMostHours = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(durationText(0), "0:00:00");
  EXPECT_EQ(durationText(7320), "2:02:00");
  EXPECT_EQ(durationText(86399), "23:59:59");
  EXPECT_EQ(durationText(90061), "25:01:01");
  EXPECT_EQ(durationText(kMostHours * 3600 + 59 * 60 + 9), "2147483647:59:09");
  EXPECT_EQ(durationText((kMostHours + 1) * 3600 + 9), "2147483648:00:09");
  // What llround makes of a duration too long for a count of seconds, part by part as it was.
  EXPECT_EQ(durationText(std::numeric_limits<long long>::min()), "-2562047788015215:-30:-8");

  EXPECT_EQ(timeText(0.5), "12:00:00");
  EXPECT_EQ(timeText(1.25), "30:00:00");
  EXPECT_EQ(timeText(-0.5), "12:00:00");
  EXPECT_EQ(timeText(1.0 / 86400 * 0.6), "0:00:01");

  EXPECT_EQ(isoDurationText("PT2H2M0S"), "2:02:00");
  EXPECT_EQ(isoDurationText("PT1H30M29.6S"), "1:30:30");
  EXPECT_EQ(isoDurationText("PT117M"), "1:57:00");
  EXPECT_EQ(isoDurationText("PT"), "0:00:00");
  for (const char* other : {"P1D", "PT2X", "PT2", "2:02:00", "PT-1H"}) {
    EXPECT_EQ(isoDurationText(other), std::nullopt) << other;
  }
}

TEST(CellText, ANumberIsItsShortestDecimal) {
  EXPECT_EQ(numberText(1979), "1979");
  EXPECT_EQ(numberText(-3), "-3");
  EXPECT_EQ(numberText(0.1), "0.1");
  EXPECT_EQ(numberText(117.5), "117.5");
  EXPECT_EQ(numberText(1e20), "1e+20");
  EXPECT_EQ(numberIn("1979"), 1979.0);
  EXPECT_EQ(numberIn("1.5e3"), 1500.0);
  for (const char* other : {"", "1979 ", " 1979", "12a", "1,5"}) {
    EXPECT_EQ(numberIn(other), std::nullopt) << '"' << other << '"';
  }
}

// What a number format shows a number as: its letters outside quotes, escapes and [sections].
TEST(CellText, ANumberFormatSaysWhetherANumberIsADateOrATime) {
  const struct {
    const char* code;
    NumberKind kind;
  } codes[] = {
      {"yyyy-mm-dd", NumberKind::date}, {"d/m/yy h:mm", NumberKind::date},
      {"[h]:mm:ss", NumberKind::time},  {"[mm]", NumberKind::time},
      {"h:mm AM/PM", NumberKind::time}, {"0.00", NumberKind::number},
      {"#,##0", NumberKind::number},    {"\"days\" 0", NumberKind::number},
      {"\\d0", NumberKind::number},     {"[Red]0.0", NumberKind::number},
      {"0 \"h\"", NumberKind::number},  {"_(* #,##0_)", NumberKind::number},
  };
  for (const auto& [code, kind] : codes) EXPECT_EQ(kindOfFormatCode(code), kind) << code;
  EXPECT_EQ(kindOfBuiltInFormat(0), NumberKind::number);
  EXPECT_EQ(kindOfBuiltInFormat(14), NumberKind::date);
  EXPECT_EQ(kindOfBuiltInFormat(22), NumberKind::date);
  EXPECT_EQ(kindOfBuiltInFormat(21), NumberKind::time);
  EXPECT_EQ(kindOfBuiltInFormat(46), NumberKind::time);
  EXPECT_EQ(kindOfBuiltInFormat(49), NumberKind::number);
}

}  // namespace
