// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/date_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

TEST(DateText, AFullDateGivesItsYearAndAnythingElseNone) {
  struct Case {
    const char* text;
    std::optional<std::string_view> year;
  } cases[] = {
      {"1979-05-25", "1979"},          {"25.05.1979", "1979"},
      {"5/25/1979", "1979"},           {"1979-5-2", "1979"},
      {"1979-05-25 00:00:00", "1979"}, {"1979-05-25T00:00:00", "1979"},
      {"1979", std::nullopt},          {"1979.0", std::nullopt},
      {"05/25/79", std::nullopt},    // a two-digit year: see below
      {"1979-05/25", std::nullopt},  // two separators
      {"1979-005-25", std::nullopt},   {"19790-05-25", std::nullopt},
      {"1979-05-25x", std::nullopt},   {"1979-05-", std::nullopt},
      {"25-05-25", std::nullopt},      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(yearOfDate(c.text), c.year) << c.text;
}

TEST(DateText, ADateWithATwoDigitYearIsToldApart) {
  for (const char* text : {"05/25/79", "25.05.79", "5-2-79", "05/25/79 00:00"}) {
    EXPECT_TRUE(isDateWithShortYear(text)) << text;
  }
  for (const char* text :
       {"1979-05-25", "05/25/1979", "05/25/7", "05/25-79", "05/25", "1979", "05/25/79x", ""}) {
    EXPECT_FALSE(isDateWithShortYear(text)) << text;
  }
}

}  // namespace
