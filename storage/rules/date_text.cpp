// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/date_text.h"

#include <cstddef>

namespace {

// Up to `most` digits at the start of `text`, and how many; 0 when more follow.
std::size_t digitsAt(std::string_view text, std::size_t most) {
  std::size_t count = 0;
  while (count < text.size() && count <= most && text[count] >= '0' && text[count] <= '9') ++count;
  return count <= most ? count : 0;
}

}  // namespace

bool isDateWithShortYear(std::string_view text) {
  std::size_t at = 0;
  char separator = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t count = digitsAt(text.substr(at), 2);
    if (count == 0 || (i == 2 && count != 2)) return false;
    at += count;
    if (i == 2) break;
    if (at == text.size()) return false;
    const char c = text[at];
    if ((c != '-' && c != '.' && c != '/') || (separator != 0 && c != separator)) return false;
    separator = c;
    ++at;
  }
  return at == text.size() || text[at] == ' ';
}

std::optional<std::string_view> yearOfDate(std::string_view text) {
  std::string_view parts[3];
  char separator = 0;
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t count = digitsAt(text.substr(at), 4);
    if (count == 0) return std::nullopt;
    parts[i] = text.substr(at, count);
    at += count;
    if (i == 2) break;
    if (at == text.size()) return std::nullopt;
    const char c = text[at];
    if (c != '-' && c != '.' && c != '/') return std::nullopt;
    if (separator != 0 && c != separator) return std::nullopt;
    separator = c;
    ++at;
  }
  // A time may follow a date: after a blank or a T.
  if (at != text.size() && text[at] != ' ' && text[at] != 'T') return std::nullopt;
  const auto day = [](std::string_view part) { return part.size() <= 2; };
  if (parts[0].size() == 4 && day(parts[1]) && day(parts[2])) return parts[0];
  if (parts[2].size() == 4 && day(parts[0]) && day(parts[1])) return parts[2];
  return std::nullopt;
}
