// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/record_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "storage/rules/count_text.h"
#include "storage/rules/length_seconds.h"

namespace {

TEST(LengthText, PartsAsStoredAndCountsOfSecondsAsHMmSs) {
  constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
  struct Parts {
    std::int32_t hours, minutes, seconds;
    const char* text;
  } parts[] = {
      {0, 0, 0, "0:00:00"},
      {1, 5, 9, "1:05:09"},
      {23, 59, 59, "23:59:59"},
      {-1, -5, 75, "-1:-5:75"},
      {kInt32Min, 10, 0, "-2147483648:10:00"},
  };
  for (const Parts& p : parts) EXPECT_EQ(lengthText(p.hours, p.minutes, p.seconds), p.text);
  struct Seconds {
    std::int64_t seconds;
    const char* text;
  } counts[] = {
      {0, "0:00:00"},
      {5, "0:00:05"},
      {3600 + 5 * 60 + 9, "1:05:09"},
      {100 * 3600, "100:00:00"},  // a total passes a day
      {-(3600 + 5), "-1:00:05"},  // the size after the sign, not each part negative
      {std::numeric_limits<std::int64_t>::max(), "2562047788015215:30:07"},
      {std::numeric_limits<std::int64_t>::min(), "-2562047788015215:30:08"},
  };
  for (const Seconds& c : counts) EXPECT_EQ(lengthTextOfSeconds(c.seconds), c.text) << c.seconds;
  // The two agree on any length of a record in range.
  EXPECT_EQ(lengthTextOfSeconds(secondsOf(Duration(2, 3, 4))), lengthText(Duration(2, 3, 4)));
}

TEST(SecondsOf, EveryPartAsItStandsWithoutOverflow) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  static_assert(secondsOf(1, 30, 59) == 5459);
  static_assert(secondsOf(-1, 0, 30) == -3570);
  static_assert(secondsOf(kMax, kMax, kMax) == std::int64_t{kMax} * 3661);
  static_assert(secondsOf(kMin, kMin, kMin) == std::int64_t{kMin} * 3661);
  EXPECT_EQ(secondsOf(Duration(1, 30, 59)), 5459);
  EXPECT_EQ(secondsOf(LengthParts{0, 90, 0}), 5400);  // before the clamp
  EXPECT_EQ(secondsOf(Duration(0, 90, 0)), 0);        // after it
}

TEST(CountText, OneAndEveryOtherCount) {
  EXPECT_EQ(recordsText(0), "0 records");
  EXPECT_EQ(recordsText(1), "1 record");
  EXPECT_EQ(recordsText(2), "2 records");
  EXPECT_EQ(recordsText(153818), "153818 records");
  EXPECT_EQ(recordsText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615 records");
  EXPECT_EQ(countText(1, "bad row", "bad rows"), "1 bad row");
  EXPECT_EQ(countText(3, "more video", "more videos"), "3 more videos");
}

}  // namespace
