// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/record_text.h"

#include <utility>

#include "storage/record/selection.h"
#include "storage/rules/display_text.h"

namespace {

// H:MM:SS at `out`, which has room for the three parts in decimal, a leading zero and a colon
// each; returns the end.
template <class Hours, class Part>
char* writeHoursMinutesSeconds(char* out, Hours hours, Part minutes, Part seconds) {
  constexpr int kMost = std::numeric_limits<Hours>::digits10 + 2;  // every digit and a sign
  out = std::to_chars(out, out + kMost, hours).ptr;
  for (const Part part : {minutes, seconds}) {
    *out++ = ':';
    if (std::cmp_greater_equal(part, 0) && part < 10) *out++ = '0';
    out = std::to_chars(out, out + kMost, part).ptr;
  }
  return out;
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
  char text[kLengthTextMax];
  return std::string(text, writeHoursMinutesSeconds(text, hours, minutes, seconds));
}

char* writeLengthText(char* out, const Duration& length) {
  return writeHoursMinutesSeconds(out, length.getHours(), length.getMinutes(), length.getSeconds());
}

std::string lengthTextOfSeconds(std::int64_t seconds) {
  // In unsigned arithmetic, so that the most negative count has a size too.
  const std::uint64_t size =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  char text[1 + std::numeric_limits<std::uint64_t>::digits10 + 2 + 2 * 3];
  char* out = text;
  if (seconds < 0) *out++ = '-';
  return std::string(text, writeHoursMinutesSeconds(out, size / 3600, size % 3600 / 60, size % 60));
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
