// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/record_fields.h"

#include <cstring>

namespace {

// Reads a record's fields straight from its bytes, at the offset and width the field table gives,
// and words the entry rules from that same table. The check here adds up the widths in table
// order, so a gap, an overlap or a field out of order stops the build. That keeps what textOf
// reads inside the record.
constexpr bool laidOutInOrder() {
  std::size_t next = 0;
  for (const EntryField field : kRecordFields) {
    if (factsOf(field).at != next) return false;
    next += factsOf(field).width;
  }
  return next == sizeof(Selection);
}
static_assert(laidOutInOrder(), "the table covers the record's bytes in its order, once each");

const char* bytesOf(const Selection& record) {
  return reinterpret_cast<const char*>(&record);
}

}  // namespace

// The view points into `record`, so it must not outlive it. A text that fills its field has no
// zero byte; the whole width is then returned.
std::string_view textOf(const Selection& record, EntryField field) {
  const FieldFacts& facts = factsOf(field);
  const char* const start = bytesOf(record) + facts.at;
  const void* end = std::memchr(start, '\0', facts.width);
  return {start,
          end ? static_cast<std::size_t>(static_cast<const char*>(end) - start) : facts.width};
}

// Takes four bytes whatever the field, so it is meant for number fields only.
std::int32_t numberOf(const Selection& record, EntryField field) {
  std::int32_t value;
  std::memcpy(&value, bytesOf(record) + factsOf(field).at, sizeof value);
  return value;
}

std::string fieldNames(bool withLength, std::string_view separator, std::string_view last) {
  std::string names;
  const std::size_t count = kEntryFieldCount + (withLength ? 1 : 0);
  for (std::size_t i = 0; i < count; ++i) {
    // With ", " and " and " as the separators, three names read "a, b and c"; a single name gets
    // neither.
    if (i > 0) names += i + 1 == count ? last : separator;
    names += i < kEntryFieldCount ? nameOf(kRecordFields[i]) : kLengthName;
  }
  return names;
}

std::string cutRule(EntryField textField) {
  return "cut to " + std::to_string(factsOf(textField).mostBytes) + " bytes";
}

std::string lengthClampRule() {
  const FieldFacts &hours = factsOf(EntryField::hours), &minutes = factsOf(EntryField::minutes);
  static_assert(factsOf(EntryField::minutes).most == factsOf(EntryField::seconds).most,
                "minutes and seconds share one limit, and one clause");
  return std::string(hours.oneValue) + " above " + std::to_string(hours.most) + " or " +
         minutes.oneValue + " or second above " + std::to_string(minutes.most) + " becomes 0";
}
