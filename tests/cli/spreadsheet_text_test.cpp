// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/spreadsheet_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each text goes out and back: "=SUM(A1:A2)" is exported as "'=SUM(A1:A2)" and must return without
// the quote, while "A=B" gets none and must return unchanged.
TEST(SpreadsheetText, TheGuardComesOffExactlyAsItWentOn) {
  struct Case {
    const char* what;
    std::string text;
    bool guarded;
  } cases[] = {
      {"a formula", "=SUM(A1:A2)", true},
      {"a plus", "+1 FOR HOPE", true},
      {"a minus", "-30-", true},
      {"an at", "@HOME", true},
      {"a tab", "\tINDENTED", true},
      {"a carriage return", "\rBACK", true},
      {"a guard of its own", "'TIS PITY", true},
      {"two of them", "''", true},
      {"a formula sign later", "A=B", false},
      {"a blank first", " =X", false},
      {"a line feed first", "\nX", false},
      {"empty", "", false},
      {"a letter beyond ASCII", "\xC3\x89T\xC3\x89", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(needsSpreadsheetGuard(c.text), c.guarded) << c.what;
    // The guard is put on by hand, so a text that starts with ' gets a second one, and only one
    // may come off: "'''" gives back "''".
    const std::string exported = (c.guarded ? "'" : "") + c.text;
    EXPECT_EQ(withoutSpreadsheetGuard(exported), c.text) << c.what;
  }
  // A ' that no guard put there stays: a text typed so in a spreadsheet.
  EXPECT_EQ(withoutSpreadsheetGuard("'TIS"), "'TIS");
  // Nothing follows this quote, and an empty text needs no guard.
  EXPECT_EQ(withoutSpreadsheetGuard("'"), "'");
}

}  // namespace
