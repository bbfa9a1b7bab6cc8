// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/record_fields.h"

namespace {

// Checks at compile time that the field table covers the record without gap or overlap: a running
// offset must meet each field's start and finish at the record's size. The functions below build
// lists of names and rule sentences from that same table, so a limit changed there changes the
// wording too.
constexpr bool laidOutInOrder() {
  std::size_t next = 0;
  for (const EntryField field : kRecordFields) {
    if (factsOf(field).at != next) return false;
    next += factsOf(field).width;
  }
  return next == sizeof(Selection);
}
static_assert(laidOutInOrder(), "the table covers the record's bytes in its order, once each");

}  // namespace

std::string fieldNames(bool withLength, std::string_view separator, std::string_view last) {
  std::string names;
  const std::size_t count = kEntryFieldCount + (withLength ? 1 : 0);
  for (std::size_t i = 0; i < count; ++i) {
    // With `withLength` the count is 7, so `last` goes before "length", at index 6; without it,
    // before the year.
    if (i > 0) names += i + 1 == count ? last : separator;
    names += i < kEntryFieldCount ? nameOf(kRecordFields[i]) : kLengthName;
  }
  return names;
}

std::string cutWords(std::size_t bytes) {
  return "cut to " + std::to_string(bytes) + " bytes";
}

std::string cutRule(EntryField textField) {
  return cutWords(factsOf(textField).mostBytes);
}

std::string lengthClampRule() {
  const FieldFacts &hours = factsOf(EntryField::hours), &minutes = factsOf(EntryField::minutes);
  static_assert(factsOf(EntryField::minutes).most == factsOf(EntryField::seconds).most,
                "minutes and seconds share one limit, and one clause");
  return std::string(hours.oneValue) + " above " + std::to_string(hours.most) + " or " +
         minutes.oneValue + " or second above " + std::to_string(minutes.most) + " becomes 0";
}
