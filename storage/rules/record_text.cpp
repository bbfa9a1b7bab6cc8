// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/record_text.h"

#include "storage/record/selection.h"
#include "storage/rules/display_text.h"

namespace {

void appendTwoDigits(std::string& out, std::int32_t value) {
  if (value >= 0 && value < 10) out.push_back('0');
  appendInt(out, value);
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
  std::string text;
  appendInt(text, hours);
  text.push_back(':');
  appendTwoDigits(text, minutes);
  text.push_back(':');
  appendTwoDigits(text, seconds);
  return text;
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
