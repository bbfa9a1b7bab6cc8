// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A video's length written as one text, the one grammar for every way in (an import's length
// column, a spreadsheet's cell, edit --length):
//   H:MM:SS or H:MM   each part by the entry rules' integer rule, as the entry window's three
//                     boxes take them; a part above its range is left for Duration to make 0,
//                     as SUBMIT does (0:90:00 is 0:00:00, not 1:30:00);
//   M                 a whole number of minutes (a film site's runtime), split into hours and
//                     minutes: 170 is 2:50:00; written as a decimal with a zero fraction
//                     (117.0, as a sheet's number column gives it) it is the same number;
//   H:MM AM, H:MM:SS PM
//                     a length that a sheet formatted as a time of day (12 AM is hour 0);
//   [h]:mm:ss         a sheet's duration is H:MM:SS with hours of any size.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "storage/rules/record_fields.h"

struct LengthParts {
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
};

// The part named by hours, minutes or seconds (kLengthParts).
constexpr std::int32_t partOf(const LengthParts& length, EntryField part) {
  return part == EntryField::hours     ? length.hours
         : part == EntryField::minutes ? length.minutes
                                       : length.seconds;
}

// The parts as written, before Duration's clamp. Empty when the text is none of the forms above
// or a part does not fit 32 bits.
std::optional<LengthParts> parseLength(std::string_view text);

// A pandas Timedelta ("0 days 02:02:00", "1 days 00:05:00.500000000": the days, then H:MM:SS and
// perhaps a fraction, rounded to the nearest second) as hours, minutes and seconds, the hours
// past 23 for a day or more. Empty for any other text, a negative span or more than 1,000,000
// days.
std::optional<LengthParts> lengthOfTimedelta(std::string_view text);

// How a message names the forms.
inline constexpr const char* kLengthForms = "H:MM:SS, H:MM, whole minutes or a time as 2:02 AM";
