// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/value_range_text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "cli/terminal/cli_error.h"
#include "cli/terminal/terminal_text.h"
#include "storage/rules/integer_text.h"
#include "storage/rules/length_seconds.h"
#include "storage/rules/length_text.h"

namespace {

// The value of one end of a range, `most` telling the range's last end from its first.
using EndOf = std::function<std::optional<std::int64_t>(std::string_view, bool most)>;

ValueRange rangeOf(const std::string& option, const std::string& text, const char* what,
                   const EndOf& endOf) {
  const auto refuse = [&] {
    return CliError(option + ": '" + messageText(text) + "' is not a range of " + what + " (" +
                    kRangeForms + ")");
  };
  const std::string_view all = text;
  const std::size_t dots = all.find("..");
  const std::string_view first = dots == std::string_view::npos ? all : all.substr(0, dots);
  const std::string_view last = dots == std::string_view::npos ? all : all.substr(dots + 2);
  if (first.empty() && last.empty()) throw refuse();
  ValueRange range;
  if (!first.empty() && !(range.least = endOf(first, false))) throw refuse();
  if (!last.empty() && !(range.most = endOf(last, true))) throw refuse();
  if (range.least && range.most && *range.least > *range.most) {
    throw CliError(option + ": '" + messageText(text) + "' ends before it begins");
  }
  return range;
}

}  // namespace

ValueRange yearRange(const std::string& option, const std::string& text) {
  return rangeOf(option, text, "years",
                 [](std::string_view end, bool) -> std::optional<std::int64_t> {
                   const auto year = parseInt32(end);
                   if (!year) return std::nullopt;
                   return *year;
                 });
}

ValueRange lengthRange(const std::string& option, const std::string& text) {
  return rangeOf(
      option, text, "lengths", [](std::string_view end, bool most) -> std::optional<std::int64_t> {
        const std::optional<LengthParts> parts = parseLength(end);
        if (!parts) return std::nullopt;
        const std::int64_t seconds = secondsOf(*parts);
        // H:MM:SS (and its forms with AM or PM, or hours of any size) is written to the second;
        // H:MM and whole minutes to the minute.
        const LengthPrecision precision = std::count(end.begin(), end.end(), ':') == 2
                                              ? LengthPrecision::seconds
                                              : LengthPrecision::minutes;
        return most ? lengthRangeMost(seconds, precision) : lengthRangeLeast(seconds, precision);
      });
}
