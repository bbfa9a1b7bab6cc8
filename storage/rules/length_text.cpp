// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/length_text.h"

#include <limits>

#include "storage/rules/integer_text.h"

namespace {

// Reads a written length into hours, minutes and seconds, and gives nothing as soon as the text
// breaks the form it is read as. parseLength picks that form: an AM or PM ending goes to the
// twelve-hour clock, a text with no colon is whole minutes, and the rest is split at its colons
// into integers whose range is not checked here. lengthOfTimedelta is a separate way in, with its
// own scan from left to right.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// `size` digits exactly, at most `most`.
std::optional<std::int32_t> fixedDigits(std::string_view text, std::size_t size, int most) {
  // Both callers' sizes are one or two digits, so `value` stays below 100 and cannot overflow.
  if (text.size() != size) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

// "AM" or "PM" at the end in either case, after at most one blank: the text before it and
// whether it is afternoon.
std::optional<std::pair<std::string_view, bool>> twelveHourSuffix(std::string_view text) {
  // Three bytes at least, so that one is left for the blank test once the suffix is off.
  if (text.size() < 3) return std::nullopt;
  // Setting bit 0x20 turns an ASCII capital into its small letter: 'P' (0x50) becomes 'p' (0x70).
  const char half = static_cast<char>(text[text.size() - 2] | 0x20);
  const char m = static_cast<char>(text.back() | 0x20);
  if (m != 'm' || (half != 'a' && half != 'p')) return std::nullopt;
  text.remove_suffix(2);
  if (text.back() == ' ') text.remove_suffix(1);
  return std::pair{text, half == 'p'};
}

// A time of day on a twelve-hour clock: H:MM or H:MM:SS, the hour 1 to 12 in one or two digits.
std::optional<LengthParts> twelveHourTime(std::string_view text, bool afternoon) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
  const std::optional<std::int32_t> hour = fixedDigits(text.substr(0, colon), colon, 12);
  if (!hour || *hour == 0) return std::nullopt;
  text.remove_prefix(colon + 1);
  // A text shorter than two bytes fails here, so past this point text[2] exists whenever the size
  // is not 2.
  const std::optional<std::int32_t> minutes = fixedDigits(text.substr(0, 2), 2, 59);
  if (!minutes) return std::nullopt;
  std::int32_t seconds = 0;
  if (text.size() != 2) {
    if (text[2] != ':') return std::nullopt;
    const std::optional<std::int32_t> given = fixedDigits(text.substr(3), 2, 59);
    if (!given) return std::nullopt;
    seconds = *given;
  }
  // The remainder makes hour 12 a 0 before the afternoon is added: 12 AM is 0, 12 PM is 12, 2 PM
  // is 14.
  return LengthParts{*hour % 12 + (afternoon ? 12 : 0), *minutes, seconds};
}

std::optional<LengthParts> wholeMinutes(std::string_view text) {
  text = withoutZeroFraction(text);
  // Eighteen digits stay below 10^18, so the sum fits 64 bits; the count is taken after a zero
  // fraction is gone.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t minutes = 0;
  for (const char c : text) {
    if (!isDigit(c)) return std::nullopt;
    minutes = minutes * 10 + (c - '0');
  }
  // Only the hours can outgrow 32 bits, as the minutes left over are below 60.
  if (minutes / 60 > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return LengthParts{static_cast<std::int32_t>(minutes / 60),
                     static_cast<std::int32_t>(minutes % 60), 0};
}

// Up to `most` digits at the start of `text`, and how many; 0 when more follow.
std::size_t digitsAt(std::string_view text, std::size_t most) {
  // Counts one digit past `most` to notice a longer run: "123" with `most` 2 reaches 3 and gives
  // 0, as no digits at all do.
  std::size_t count = 0;
  while (count < text.size() && count <= most && isDigit(text[count])) ++count;
  return count <= most ? count : 0;
}

}  // namespace

std::optional<LengthParts> lengthOfTimedelta(std::string_view text) {
  // A sign only on the days.
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const std::size_t dayDigits = digitsAt(text.substr(at), 9);
  if (dayDigits == 0) return std::nullopt;
  long long days = 0;
  for (std::size_t i = 0; i < dayDigits; ++i) days = days * 10 + (text[at + i] - '0');
  at += dayDigits;
  // Either word is taken after any count of days; failing the second ends the parse.
  for (const std::string_view word : {std::string_view(" days "), std::string_view(" day ")}) {
    if (text.substr(at).starts_with(word)) {
      at += word.size();
      break;
    }
    if (word == " day ") return std::nullopt;
  }
  if (at < text.size() && text[at] == '+') ++at;
  long long parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The test itself steps over the colon, so `at` is at the part's first digit afterwards.
    if (i > 0 && (at >= text.size() || text[at++] != ':')) return std::nullopt;
    const std::size_t count = digitsAt(text.substr(at), 2);
    if (count != 2) return std::nullopt;
    parts[i] = (text[at] - '0') * 10 + (text[at + 1] - '0');
    at += 2;
  }
  // One total lets rounding carry through the parts: 0 days 00:59:59.5 becomes 3600 seconds, so
  // 1:00:00.
  long long seconds = ((days * 24 + parts[0]) * 60 + parts[1]) * 60 + parts[2];
  if (at < text.size()) {
    if (text[at] != '.' || at + 1 == text.size()) return std::nullopt;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (!isDigit(text[i])) return std::nullopt;
    }
    if (text[at + 1] >= '5') ++seconds;  // to the nearest second
  }
  // The cap on days keeps the hours near 24 million at most, well inside 32 bits. A minus sign
  // refuses even a span of zero.
  if (negative || days > 1'000'000) return std::nullopt;
  return LengthParts{static_cast<std::int32_t>(seconds / 3600),
                     static_cast<std::int32_t>(seconds / 60 % 60),
                     static_cast<std::int32_t>(seconds % 60)};
}

std::optional<LengthParts> parseLength(std::string_view text) {
  // The suffix settles the form: a bad time before it is not tried as another one.
  if (const auto suffix = twelveHourSuffix(text)) {
    return twelveHourTime(suffix->first, suffix->second);
  }
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return wholeMinutes(text);
  const std::size_t second = text.find(':', first + 1);
  if (second != std::string_view::npos && text.find(':', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::int32_t> hours = parseInt32(text.substr(0, first));
  // Without a second colon the count is still huge, and substr stops at the text's end, so H:MM
  // needs no case of its own.
  const std::optional<std::int32_t> minutes =
      parseInt32(text.substr(first + 1, second - first - 1));
  const std::optional<std::int32_t> seconds = second == std::string_view::npos
                                                  ? std::optional<std::int32_t>(0)
                                                  : parseInt32(text.substr(second + 1));
  if (!hours || !minutes || !seconds) return std::nullopt;
  return LengthParts{*hours, *minutes, *seconds};
}
