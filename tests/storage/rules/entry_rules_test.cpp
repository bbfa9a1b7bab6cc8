// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "storage/rules/entry_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

EntryTexts complete() {
  return {"alien", "me", "1979", "1", "52", "30"};
}

EntryTexts with(EntryField field, std::string_view text) {
  EntryTexts texts = complete();
  std::string_view* const all[] = {&texts.title, &texts.owner,   &texts.year,
                                   &texts.hours, &texts.minutes, &texts.seconds};
  *all[static_cast<int>(field)] = text;
  return texts;
}

TEST(EntryRules, TheFirstFaultInTheRulesOrderIsReported) {
  const std::string nines(40, '9');
  const std::string missing = "empty (every field must be filled in)";
  const struct {
    const char* what;
    EntryTexts texts;
    EntryField field;
    EntryFault fault;
    std::string message;
  } cases[] = {
      {"all empty", {}, EntryField::title, EntryFault::missing, missing},
      {"only the seconds empty", with(EntryField::seconds, ""), EntryField::seconds,
       EntryFault::missing, missing},
      {"an empty field before a bad number",
       {"a", "b", "x", "1", "2", ""},
       EntryField::seconds,
       EntryFault::missing,
       missing},
      {"a blank year is no number", with(EntryField::year, " "), EntryField::year,
       EntryFault::notAnInteger, "' ' is not a valid integer value"},
      {"year before hours",
       {"a", "b", "abc", "xyz", "0", "0"},
       EntryField::year,
       EntryFault::notAnInteger,
       "'abc' is not a valid integer value"},
      {"minutes out of 32 bits", with(EntryField::minutes, "2147483648"), EntryField::minutes,
       EntryFault::notAnInteger, "'2147483648' is not a valid integer value"},
      {"a long paste is quoted by its start", with(EntryField::hours, nines), EntryField::hours,
       EntryFault::notAnInteger,
       "'" + std::string(32, '9') + "\u2026' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    const EntryResult result = applyEntryRules(c.texts);
    ASSERT_TRUE(result.error) << c.what;
    EXPECT_EQ(result.error->field, c.field) << c.what;
    EXPECT_EQ(result.error->fault, c.fault) << c.what;
    EXPECT_EQ(result.error->message, c.message) << c.what;
    EXPECT_EQ(bytesOf(result.record), bytesOf(Selection())) << c.what;
    EXPECT_FALSE(result.changes.any()) << c.what;
  }
}

TEST(EntryRules, MakeTheRecordAndTellWhatTheyChanged) {
  // The texts the views of the table point into.
  const std::string long60(60, 'x'), title38(38, 't'), owner49(49, 'o');
  const std::string accented = std::string(37, 'x') + "\u00e9";
  const struct {
    const char* what;
    EntryTexts texts;
    std::string record;
    std::vector<EntryField> changed;
  } cases[] = {
      {"as typed, upper-cased", complete(), recordBytes("ALIEN", "ME", 1, 52, 30, 1979), {}},
      {"the largest length kept",
       {"a", "b", "-1", "23", "59", "59"},
       recordBytes("A", "B", 23, 59, 59, -1),
       {}},
      {"each component above its range cleared",
       {"a", "b", "0", "24", "60", "75"},
       recordBytes("A", "B", 0, 0, 0, 0),
       {EntryField::hours, EntryField::minutes, EntryField::seconds}},
      {"negative values kept",
       {"a", "b", "-1999", "-5", "-1", "-59"},
       recordBytes("A", "B", -5, -1, -59, -1999),
       {}},
      {"texts cut to 38 and 49 bytes",
       {long60, long60, "0", "0", "0", "0"},
       recordBytes(std::string(38, 'X'), std::string(49, 'X')),
       {EntryField::title, EntryField::owner}},
      {"exactly the most bytes: no cut",
       {title38, owner49, "0", "0", "0", "0"},
       recordBytes(std::string(38, 'T'), std::string(49, 'O')),
       {}},
      {"a cut never splits a character",
       {accented, "b", "0", "0", "0", "0"},
       recordBytes(std::string(37, 'X'), "B"),
       {EntryField::title}},
      {"a byte order mark is text",
       {"\xEF\xBB\xBF"
        "abc",
        "b", "0", "0", "0", "0"},
       recordBytes("\xEF\xBB\xBF"
                   "ABC",
                   "B"),
       {}},
  };
  for (const auto& c : cases) {
    const EntryResult result = applyEntryRules(c.texts);
    ASSERT_FALSE(result.error) << c.what << ": " << result.error->message;
    EXPECT_EQ(bytesOf(result.record), c.record) << c.what;
    for (const EntryField field : kEntryFields) {
      const bool expected = std::find(c.changed.begin(), c.changed.end(), field) != c.changed.end();
      EXPECT_EQ(result.changes[field], expected) << c.what << ": " << nameOf(field);
    }
    EXPECT_EQ(result.changes.any(), !c.changed.empty()) << c.what;
  }
}

// What each front end says of a change comes from these values, not from the texts again.
TEST(EntryRules, TheChangesCarryTheValuesBeforeAndAfter) {
  const std::string long60(60, 'x'), accented = std::string(37, 'x') + "\u00e9";
  const EntryResult whole = applyEntryRules({long60, accented, "1979", "24", "90", "5"});
  ASSERT_FALSE(whole.error);
  const struct {
    EntryField field;
    std::int64_t before, after;
  } expected[] = {{EntryField::title, 60, 38},
                  {EntryField::owner, 39, 39},
                  {EntryField::hours, 24, 0},
                  {EntryField::minutes, 90, 0},
                  {EntryField::seconds, 5, 5}};
  for (const auto& e : expected) {
    EXPECT_EQ(whole.changes.beforeOf(e.field), e.before) << nameOf(e.field);
    EXPECT_EQ(whole.changes.afterOf(e.field), e.after) << nameOf(e.field);
  }
  const EntryResult cut = applyEntryRules({accented, "b", "0", "0", "0", "0"});
  EXPECT_EQ(cut.changes.beforeOf(EntryField::title), 39);
  EXPECT_EQ(cut.changes.afterOf(EntryField::title), 37);

  // Fields changed one at a time add up; a later field that the rules keep unmarks nothing.
  Selection record;
  EntryChanges changes;
  for (const auto& [field, text] :
       {std::pair{EntryField::hours, "30"}, std::pair{EntryField::minutes, "61"},
        std::pair{EntryField::hours, "2"}}) {
    changes.merge(applyFieldRule(record, field, text).changes);
  }
  EXPECT_TRUE(changes[EntryField::hours]);
  EXPECT_EQ(changes.beforeOf(EntryField::hours), 30);
  EXPECT_EQ(changes.beforeOf(EntryField::minutes), 61);
  EXPECT_EQ(changes.afterOf(EntryField::minutes), 0);
  EXPECT_FALSE(changes[EntryField::seconds]);
}

// A length read as numbers is ruled as the same numbers typed; one result kept for many entries
// holds each as a fresh one would, whatever came before it.
TEST(EntryRules, ALengthAsNumbersAndAKeptResultGiveWhatTypedTextsGive) {
  const std::string long60(60, 'x');
  const struct {
    EntryTexts texts;
    LengthParts length;
  } cases[] = {
      {{long60, "b", "1979", "1", "52", "30"}, {1, 52, 30}},
      {{"a", long60, "-5", "24", "90", "-59"}, {24, 90, -59}},
      {{"a", "b", "x", "0", "0", "0"}, {0, 0, 0}},  // the year refused, the length never read
      {{"", "b", "1", "0", "0", "0"}, {0, 0, 0}},
      {{"a", "b", "2147483647", "2147483647", "0", "0"}, {2147483647, 0, 0}},
  };
  EntryResult kept;
  for (const auto& c : cases) {
    const EntryResult typed = applyEntryRules(c.texts);
    EntryTexts noParts = c.texts;
    noParts.hours = noParts.minutes = noParts.seconds = {};
    for (const EntryTexts& texts : {c.texts, noParts}) {
      applyEntryRules(texts, &c.length, kept);
      ASSERT_EQ(kept.error.has_value(), typed.error.has_value()) << c.texts.title;
      if (typed.error) {
        EXPECT_EQ(kept.error->field, typed.error->field);
        EXPECT_EQ(kept.error->message, typed.error->message);
      }
      EXPECT_EQ(bytesOf(kept.record), bytesOf(typed.record));
      for (const EntryField field : kEntryFields) {
        EXPECT_EQ(kept.changes[field], typed.changes[field]) << nameOf(field);
        EXPECT_EQ(kept.changes.beforeOf(field), typed.changes.beforeOf(field)) << nameOf(field);
        EXPECT_EQ(kept.changes.afterOf(field), typed.changes.afterOf(field)) << nameOf(field);
      }
    }
  }
}

// One field at a time, by the same rule, into a record from elsewhere whose other bytes stay.
TEST(EntryRules, OneFieldAloneChangesOnlyThatField) {
  std::string foreign = recordBytes(std::string(40, 't'), std::string(52, 'o'), 99, 99, 99, 7);
  const struct {
    EntryField field;
    std::string text;
    std::size_t at, width;
    std::string stored;
    bool changed;
  } cases[] = {
      {EntryField::title, "new title", 0, 40, "NEW TITLE" + std::string(31, '\0'), false},
      {EntryField::title, std::string(50, 'a'), 0, 40, std::string(38, 'A') + std::string(2, '\0'),
       true},
      {EntryField::owner, "\u00e9", 40, 52, "\u00e9" + std::string(50, '\0'), false},
      {EntryField::hours, "24", 92, 4, std::string(4, '\0'), true},
      {EntryField::minutes, "-1", 96, 4, std::string(4, '\xFF'), false},
      {EntryField::seconds, "59", 100, 4, std::string("\x3B\0\0\0", 4), false},
      {EntryField::year, "-1", 104, 4, std::string(4, '\xFF'), false},
  };
  for (const auto& c : cases) {
    Selection record = selectionFrom(foreign);
    const FieldResult result = applyFieldRule(record, c.field, c.text);
    ASSERT_FALSE(result.error) << nameOf(c.field);
    std::string expected = foreign;
    expected.replace(c.at, c.width, c.stored);
    EXPECT_EQ(bytesOf(record), expected) << nameOf(c.field) << " " << c.text;
    EXPECT_EQ(result.changes[c.field], c.changed) << nameOf(c.field);
  }
  Selection record = selectionFrom(foreign);
  for (const auto& [field, text, fault] :
       {std::tuple{EntryField::owner, "", EntryFault::missing},
        std::tuple{EntryField::year, "1.5", EntryFault::notAnInteger}}) {
    const FieldResult result = applyFieldRule(record, field, text);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->field, field);
    EXPECT_EQ(result.error->fault, fault);
    EXPECT_EQ(bytesOf(record), foreign) << "a refused field changes nothing";
  }
}

}  // namespace
