#include "vcl/sysutils.h"

#include <algorithm>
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

namespace {

// Enough of a rejected text to recognise it; the rest of a long paste would only slow the message
// box and hide its point.
constexpr std::size_t kQuotedCharacters = 32;
constexpr std::size_t kMaxCharacterBytes = 4;

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The first kQuotedCharacters UTF-8 characters of `text`, then an ellipsis when there was more.
// The cut falls before a character's first byte; bytes that are no UTF-8 end it within as many
// bytes as that many characters can take.
std::string quotedStart(const std::string& text) {
  const std::size_t maxBytes = std::min(text.size(), kQuotedCharacters * kMaxCharacterBytes);
  std::size_t cut = 0;
  for (std::size_t characters = 0; cut < maxBytes; ++cut) {
    if (!isContinuationByte(text[cut]) && characters++ == kQuotedCharacters) break;
  }
  if (cut == text.size()) return text;
  // The byte bound may fall inside a character: cut before its first byte.
  std::size_t start = cut;
  while (start > 0 && cut - start < kMaxCharacterBytes - 1 && isContinuationByte(text[start])) {
    --start;
  }
  if (static_cast<unsigned char>(text[start]) >= 0xC0) cut = start;
  return text.substr(0, cut) + "\u2026";
}

}  // namespace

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
  throw EConvertError("'" + AnsiString(quotedStart(s)) + "' is not a valid integer value");
}

AnsiString IntToStr(int value) {
  return AnsiString(std::to_string(value));
}
