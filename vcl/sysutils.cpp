#include "vcl/sysutils.h"

#include <charconv>
#include <cstring>
#include <limits>

AnsiString::AnsiString(const char* text) {
  if (text != nullptr) bytes_ = text;
}

AnsiString::AnsiString(const char* text, std::size_t maxLength) {
  if (text == nullptr) return;
  const void* nul = std::memchr(text, '\0', maxLength);
  bytes_.assign(text, nul != nullptr ? static_cast<const char*>(nul) - text : maxLength);
}

int StrToInt(const AnsiString& text) {
  const std::string& s = text.str();
  const char* first = s.data();
  const char* last = first + s.size();
  bool negative = false;
  if (first != last && (*first == '+' || *first == '-')) {
    negative = *first == '-';
    ++first;
  }
  // from_chars would take a second sign or an empty run for us to reject, so check the digits
  // first; the magnitude is parsed wide so that INT_MIN converts.
  bool digitsOnly = first != last;
  for (const char* p = first; p != last; ++p) digitsOnly = digitsOnly && *p >= '0' && *p <= '9';
  long long magnitude = 0;
  if (digitsOnly) {
    auto [end, error] = std::from_chars(first, last, magnitude);
    const long long value = negative ? -magnitude : magnitude;
    if (error == std::errc() && end == last && value >= std::numeric_limits<int>::min() &&
        value <= std::numeric_limits<int>::max()) {
      return static_cast<int>(value);
    }
  }
  throw EConvertError("'" + text + "' is not a valid integer value");
}

AnsiString IntToStr(int value) {
  return AnsiString(std::to_string(value));
}
