// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "storage/rules/record_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/rules/entry_rules.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using Findings = std::vector<std::string>;

std::string withTitleField(std::string record, const std::string& field) {
  record.replace(0, field.size(), field);
  return record;
}

TEST(RecordFindings, NameWhatTheEntryRulesCouldNotHaveMade) {
  const std::string plain = recordBytes("ALIEN", "ME", 1, 52, 30, 1979);
  struct Case {
    const char* what;
    std::string record;
    Findings findings;
  } cases[] = {
      {"a record as the entry window makes it", plain, {}},
      {"the default record", bytesOf(Selection()), {}},
      {"the longest texts",
       recordBytes(std::string(38, 'T'), std::string(49, 'O'), 23, 59, 59),
       {}},
      {"negative year", recordBytes("A", "B", 0, 0, 0, -1), {}},
      {"no zero byte in the title",
       withTitleField(plain, std::string(40, 'T')),
       {"the title does not end inside its 40 bytes"}},
      {"an odd byte at the title block's end",
       withTitleField(plain, std::string("ALIEN") + std::string(34, '\0') + "\x01"),
       {"the title block does not end in its 2 zero bytes"}},
      {"bytes after the zero byte",
       withTitleField(plain, std::string("AB\0C", 4)),
       {"the title has bytes after its first zero byte"}},
      {"longer than set() keeps",
       withTitleField(plain, std::string(39, 'T')),
       {"the title is longer than 38 bytes"}},
      {"lower case and Latin-1 in the owner",
       recordBytes("A", "caf\xE9"),
       {"the owner has lower-case letters", "the owner is not UTF-8 (it is shown as Latin-1)"}},
      {"hours above range",
       recordBytes("A", "B", 24, 0, 0),
       {"the length 24:00:00 has a part above 23:59:59"}},
      {"minutes above range, negative hours and seconds",
       recordBytes("A", "B", -5, 60, -59),
       {"the length -5:60:-59 has a part above 23:59:59"}},
      // SUBMIT stores a negative length as typed.
      {"a negative length", recordBytes("A", "B", -5, -1, -59), {}},
      {"blank texts, as typed", recordBytes(" ", " "), {}},
      {"an all-zero block", std::string(108, '\0'), {"the title is empty", "the owner is empty"}},
      {"an empty owner", recordBytes("A", ""), {"the owner is empty"}},
  };
  for (const Case& c : cases) EXPECT_EQ(findingsOf(selectionFrom(c.record)), c.findings) << c.what;
}

// Every record the entry rules make has no finding, whatever the typed texts.
TEST(RecordFindings, NoneForWhatTheEntryRulesMake) {
  const std::string longest(60, 'a');
  const struct {
    const char* title;
    const char* owner;
    const char* hours;
    const char* minutes;
    const char* seconds;
    const char* year;
  } entries[] = {
      {"alien", "me", "1", "52", "30", "1979"},
      {longest.c_str(), longest.c_str(), "24", "60", "75", "-2147483648"},
      {" ", "\xC3\xA9t\xC3\xA9", "-5", "-1", "-59", "0"},
      {"\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC"
       "\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC",
       "x", "23", "59", "59", "1"},
  };
  for (const auto& e : entries) {
    const EntryResult entry =
        applyEntryRules({e.title, e.owner, e.year, e.hours, e.minutes, e.seconds});
    ASSERT_FALSE(entry.error) << e.title;
    EXPECT_EQ(findingsOf(entry.record), Findings{}) << e.title;
  }
}

}  // namespace
