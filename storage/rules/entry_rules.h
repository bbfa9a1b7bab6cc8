// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

// The entry rules: how the six texts of an entry become one record, for the entry window's
// SUBMIT and for every other way of entering a video (the companion's import, a change to one
// field of a stored record). Nothing here touches a file.
//
// The rules, in their order:
//   1. Completeness: the six texts are tested in the order title, owner, year, hours, minutes,
//      seconds; the first empty one fails (EntryFault::missing). A text of blanks is filled.
//   2. The integer rule (parseInt32), for year, hours, minutes, seconds in that order; the first
//      text that is no integer fails (EntryFault::notAnInteger) and the later ones are not
//      converted. Its message quotes the text by quotedText.
//   3. The length is built by Duration's constructor: a component above its range becomes 0, a
//      negative one is kept.
//   4. Title and owner go through Selection::set: the 26 ASCII letters upper-cased, the text cut
//      to Selection::kTitleMax / kOwnerMax bytes where no UTF-8 character is split, and ended at
//      a zero byte should one come first. The year is stored as converted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/record/selection.h"
#include "storage/rules/length_text.h"
#include "storage/rules/record_fields.h"

// The six texts as typed. The views must stay valid for the call they are passed to.
struct EntryTexts {
  std::string_view title, owner, year, hours, minutes, seconds;

  std::string_view operator[](EntryField field) const;
};

enum class EntryFault {
  missing,       // the text is empty
  notAnInteger,  // year, hours, minutes or seconds: the text is no integer in the 32-bit range
};

// Why the rules refused an entry: the first field that failed and a message for it, in UTF-8:
// "empty (every field must be filled in)", or "'TEXT' is not a valid integer value" with TEXT
// quoted by quotedText (which the entry window's conversion error shows as it stands).
struct EntryError {
  EntryField field;
  EntryFault fault;
  std::string message;
};

// The fields whose stored value is not what was typed, the upper-casing aside, each with its
// value before and after the rules: a title or owner longer than its most bytes (cut: the bytes
// typed up to a zero byte, and the bytes kept), an hour, minute or second above its range (the
// number typed, and the 0 stored). The year is never changed. Knowing it costs a comparison and
// two stores per field; whoever has no use for it ignores it.
struct EntryChanges {
  std::array<bool, kEntryFieldCount> changed{};
  std::array<std::int64_t, kEntryFieldCount> before{}, after{};

  bool operator[](EntryField field) const { return changed[static_cast<std::size_t>(field)]; }
  std::int64_t beforeOf(EntryField field) const { return before[static_cast<std::size_t>(field)]; }
  std::int64_t afterOf(EntryField field) const { return after[static_cast<std::size_t>(field)]; }
  bool any() const;
  // Marks `field` changed, from `was` to `is`; unchanged when they are equal.
  void note(EntryField field, std::int64_t was, std::int64_t is);
  // Takes in what `later` marks, as when several fields of one record are changed in turn.
  void merge(const EntryChanges& later);
};

struct EntryResult {
  std::optional<EntryError> error;  // set when the rules refused the entry
  Selection record;                 // the record to store; the default record after an error
  EntryChanges changes;             // nothing marked after an error
};

// The whole entry, as SUBMIT takes it: the first failure in the order above, or the record.
EntryResult applyEntryRules(const EntryTexts& texts);
// The same, into `result`, which it sets whole as the call above would return it, for a caller of
// many entries that keeps one result rather than making and copying one for each. `length`, when
// given, is the length as numbers, read from one text by the length grammar
// (rules/length_text.h): the hours, minutes and seconds of `texts` are then not looked at, and
// its parts, which need neither completeness nor the integer rule, are clamped and marked in
// `changes` as typed ones are.
void applyEntryRules(const EntryTexts& texts, const LengthParts* length, EntryResult& result);

// The rule of one field alone, as applyEntryRules applies it to that field (completeness, the
// integer rule, the clamp of that one component, the upper-casing and cut of that one text), for
// changing one field of a stored record. On success the field's value is stored in `record` and
// every other byte of the record stays as it was; a text field is zero-filled to its width. On
// failure `record` is untouched. The result's `changes` marks at most `field`.
struct FieldResult {
  std::optional<EntryError> error;
  EntryChanges changes;
};
FieldResult applyFieldRule(Selection& record, EntryField field, std::string_view text);

// "'TEXT' is not a valid integer value", TEXT by quotedText: the message of the integer rule.
std::string notAnIntegerMessage(std::string_view text);
