// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/cell_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "storage/rules/record_text.h"

// Turns the values of cells into the texts an import reads, and tells from a number format whether
// a number is a date, a time or neither. Fractions of a day and OpenDocument durations are both
// rounded to whole seconds first and then written by durationText(). Nothing is kept between
// calls. A number must take up its whole text, so "12x" and an empty text give nothing.
std::optional<double> numberIn(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string numberText(double value) {
  char digits[32];
  // Whole numbers go through an integer because the shortest form of 100000.0 would be 1e+05. The
  // limit keeps the cast within range.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::string(
        digits, std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value)).ptr);
  }
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string dateText(double days) {
  // Days from 1970-01-01 (day 25569 of a sheet), then the civil date by Howard Hinnant's
  // algorithm.
  long long z = static_cast<long long>(std::floor(days)) - 25569 + 719468;
  // Division truncates toward zero, so a negative z is moved down first; doe then stays within 0
  // to 146096.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March, which puts the leap day at the year's end. Serial 25569 gives doy 306
  // and mp 10: January 1, with the year raised from 1969 to 1970.
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
  return text;
}

std::string durationText(long long seconds) {
  if (seconds >= 0) return lengthTextOfSeconds(seconds);
  // A value past what a count of seconds holds (llround's answer to one too large): written
  // part by part as it is, for the import to name.
  char text[96];
  // Each part keeps its own sign: -3661 would give -1:-1:-1.
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string timeText(double days) {
  // Rounded before it is split, so that 59.9 seconds carry into the next minute. 1.5 days give
  // 129600 seconds, 36 hours.
  return durationText(std::llround(std::fabs(days) * 86400.0));
}

std::optional<std::string> isoDurationText(std::string_view text) {
  if (!text.starts_with("PT")) return std::nullopt;
  text.remove_prefix(2);
  double hours = 0, minutes = 0, seconds = 0;
  while (!text.empty()) {
    std::size_t unit = 0;
    while (unit < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[unit])) || text[unit] == '.')) {
      ++unit;
    }
    // Digits with no unit letter after them are refused.
    if (unit == text.size()) return std::nullopt;
    const std::optional<double> value = numberIn(text.substr(0, unit));
    if (!value) return std::nullopt;
    switch (text[unit]) {
      case 'H':
        hours = *value;
        break;
      case 'M':
        minutes = *value;
        break;
      case 'S':
        seconds = *value;
        break;
      default:
        return std::nullopt;
    }
    text.remove_prefix(unit + 1);
  }
  // Fractions are added up before rounding: PT1.5M is 90 seconds.
  return durationText(std::llround(hours * 3600 + minutes * 60 + seconds));
}

NumberKind kindOfBuiltInFormat(int id) {
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) {
    return NumberKind::date;
  }
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return NumberKind::time;
  return NumberKind::number;
}

NumberKind kindOfFormatCode(std::string_view code) {
  bool date = false, time = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // Lowers ASCII letters only for the letter tests; the punctuation is compared as it stands.
    const char c = static_cast<char>(code[i] | 0x20);
    if (code[i] == '"') {
      const std::size_t close = code.find('"', i + 1);
      // An unclosed quote ends the scan, and what was found before it still counts.
      if (close == std::string_view::npos) break;
      i = close;
    } else if (code[i] == '\\' || code[i] == '_' || code[i] == '*') {
      ++i;
    } else if (code[i] == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      // A leading m counts as time here, as in [mm]:ss. Outside brackets it may be a month or a
      // minute, so it decides nothing.
      if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                              inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S')) {
        time = true;
      }
      i = close;
    } else if (c == 'y' || c == 'd') {
      date = true;
    } else if (c == 'h' || c == 's') {
      time = true;
    }
  }
  // A format with both, such as yyyy-mm-dd hh:mm, is a date.
  return date ? NumberKind::date : time ? NumberKind::time : NumberKind::number;
}
