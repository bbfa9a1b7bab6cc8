#include "cli/record_text.h"

namespace {

void appendTwoDigits(std::string& out, std::int32_t value) {
  if (value >= 0 && value < 10) out.push_back('0');
  appendInt(out, value);
}

}  // namespace

std::string lengthText(const Duration& length) {
  std::string text;
  appendInt(text, length.getHours());
  text.push_back(':');
  appendTwoDigits(text, length.getMinutes());
  text.push_back(':');
  appendTwoDigits(text, length.getSeconds());
  return text;
}
