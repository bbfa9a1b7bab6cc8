// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/record_text.h"

#include <utility>

#include "storage/record/selection.h"
#include "storage/rules/display_text.h"

namespace {

// Writes a record's numbers, lengths and texts as strings for showing. The lengthText forms and
// lengthTextOfSeconds meet in hoursMinutesSeconds, a template so that signed 32-bit parts and an
// unsigned 64-bit count share one layout, and TextsOf gives each field as a string of its own.
template <class Number>
void appendNumber(std::string& out, Number value) {
  // digits10 is one less than the longest value's digits, so 2 more leaves room for that digit and
  // a sign: 11 for -2147483648.
  char digits[std::numeric_limits<Number>::digits10 + 2];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

template <class Hours, class Part>
std::string hoursMinutesSeconds(std::string text, Hours hours, Part minutes, Part seconds) {
  appendNumber(text, hours);
  for (const Part part : {minutes, seconds}) {
    text.push_back(':');
    // A negative part gets no padding zero: 5 is written "05", -5 stays "-5".
    if (std::cmp_greater_equal(part, 0) && part < 10) text.push_back('0');
    appendNumber(text, part);
  }
  return text;
}

std::string decimal(std::int32_t value) {
  std::string text;
  appendInt(text, value);
  return text;
}

}  // namespace

std::string lengthText(const Duration& length) {
  return lengthText(length.getHours(), length.getMinutes(), length.getSeconds());
}

std::string lengthText(std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
  return hoursMinutesSeconds(std::string(), hours, minutes, seconds);
}

std::string lengthTextOfSeconds(std::int64_t seconds) {
  // In unsigned arithmetic, so that the most negative count has a size too.
  const std::uint64_t size =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  // The sign goes once before the whole, and the parts come from the size: -3725 is "-1:02:05".
  return hoursMinutesSeconds(std::string(seconds < 0 ? "-" : ""), size / 3600, size % 3600 / 60,
                             size % 60);
}

RecordTexts TextsOf(const Selection& record, std::int32_t number) {
  const Duration length = record.getLength();
  return RecordTexts{
      .count = decimal(number),
      .title = displayText(record.titleText()),
      .owner = displayText(record.ownerText()),
      .year = decimal(record.getYear()),
      .hours = decimal(length.getHours()),
      .minutes = decimal(length.getMinutes()),
      .seconds = decimal(length.getSeconds()),
  };
}
