// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/integer_text.h"

#include <gtest/gtest.h>

#include "tests/support/integer_text_cases.h"

namespace {

// The same table as the entry window's StrToInt, so that import and SUBMIT take the same texts.
TEST(ParseInt32, FollowsTheEntryWindowsIntegerRule) {
  for (const auto& c : integer_text_cases::kAccepted)
    EXPECT_EQ(parseInt32(c.text), c.value) << c.text;
  for (const char* text : integer_text_cases::kRejected) {
    EXPECT_EQ(parseInt32(text), std::nullopt) << "'" << text << "'";
  }
}

}  // namespace
