/*
 * Writes a length as h:mm:ss, padding minutes and seconds but not hours.
 */
#include "cli/record_text.h"

namespace {

// Only 0 to 9 gets a zero in front: 5 becomes "05", while 75 and -5 stay as they are.
void appendTwoDigits(std::string& out, std::int32_t value) {
  if (value >= 0 && value < 10) out.push_back('0');
  appendInt(out, value);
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
