// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The fields of a record, each described once: the name every front end gives it (the
// companion's CSV column and JSON key, --column's FIELD, a message), where its bytes lie in the
// record, and the values the entry rules keep of it. A new field, or a new limit, goes here;
// whoever names, writes or checks a field reads it from this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "storage/record/duration.h"
#include "storage/record/selection.h"

// The six fields, in the order the entry rules test them.
enum class EntryField { title, owner, year, hours, minutes, seconds };
inline constexpr std::size_t kEntryFieldCount = 6;
inline constexpr EntryField kEntryFields[kEntryFieldCount] = {
    EntryField::title, EntryField::owner,   EntryField::year,
    EntryField::hours, EntryField::minutes, EntryField::seconds};

// The same fields in the order of the record's bytes, which every export's columns follow.
inline constexpr EntryField kRecordFields[kEntryFieldCount] = {
    EntryField::title,   EntryField::owner,   EntryField::hours,
    EntryField::minutes, EntryField::seconds, EntryField::year};

// The three parts of a length, as they follow one another in the record.
inline constexpr EntryField kLengthParts[3] = {EntryField::hours, EntryField::minutes,
                                               EntryField::seconds};

struct FieldFacts {
  const char* name;       // "title", "hours": the CSV column, the JSON key, --column's FIELD
  std::size_t at;         // where its bytes start in the record
  std::size_t width;      // how many bytes it takes there
  std::size_t mostBytes;  // a text: the most bytes set() keeps of it; 0 for a number
  std::int32_t most;      // a number: the largest value kept (a length part above it becomes 0)
  const char* oneValue;   // a length part: one value of it in a sentence ("an hour"); else ""
};

inline constexpr FieldFacts kFieldFacts[kEntryFieldCount] = {
    {"title", Selection::kTitleAt, Selection::kTitleField, Selection::kTitleMax, 0, ""},
    {"owner", Selection::kOwnerAt, Selection::kOwnerField, Selection::kOwnerMax, 0, ""},
    {"year", Selection::kYearAt, sizeof(std::int32_t), 0, std::numeric_limits<std::int32_t>::max(),
     ""},
    {"hours", Selection::kLengthAt, sizeof(std::int32_t), 0, Duration::kHoursMax, "an hour"},
    {"minutes", Selection::kLengthAt + 4, sizeof(std::int32_t), 0, Duration::kMinutesMax,
     "a minute"},
    {"seconds", Selection::kLengthAt + 8, sizeof(std::int32_t), 0, Duration::kSecondsMax,
     "a second"},
};

constexpr const FieldFacts& factsOf(EntryField field) {
  return kFieldFacts[static_cast<std::size_t>(field)];
}
constexpr bool isTextField(EntryField field) {
  return factsOf(field).mostBytes != 0;
}

// The length whole, as the companion takes it from one column or option.
inline constexpr const char* kLengthName = "length";

// "title", "owner", "year", "hours", "minutes", "seconds".
constexpr const char* nameOf(EntryField field) {
  return factsOf(field).name;
}

// The stored text of a title or owner: up to its first zero byte, never past its field. Inline,
// as exports ask it of every record.
inline std::string_view textOf(const Selection& record, EntryField field) {
  const FieldFacts& facts = factsOf(field);
  const char* const start = reinterpret_cast<const char*>(&record) + facts.at;
  const void* end = std::memchr(start, '\0', facts.width);
  return {start,
          end ? static_cast<std::size_t>(static_cast<const char*>(end) - start) : facts.width};
}
// The stored value of the year or a length part.
inline std::int32_t numberOf(const Selection& record, EntryField field) {
  std::int32_t value;
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + factsOf(field).at, sizeof value);
  return value;
}

// The names of the fields in the record's order, and "length" after them when `withLength`,
// joined by `separator`, and by `last` before the last one: "title,owner,hours,minutes,seconds,
// year", "title, owner, hours, minutes, seconds, year or length".
std::string fieldNames(bool withLength, std::string_view separator, std::string_view last);

// What the entry rules do to a field's value, for a help text: "cut to 38 bytes" for a text
// (cutWords of its most bytes, which a note gives with the bytes a cut kept), "an hour above 23
// or a minute or second above 59 becomes 0" for the length.
std::string cutWords(std::size_t bytes);
std::string cutRule(EntryField textField);
std::string lengthClampRule();
