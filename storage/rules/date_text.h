// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A date written as text where a year is asked for, as a sheet saves a cell formatted as a date:
// the year of a full date, and a date whose year has two digits, which names no year for sure.
#pragma once

#include <optional>
#include <string_view>

// The year of a full date (1979-05-25, 25.05.1979, 5/25/1979, with a time after it or not): its
// four digits, within `text`. Empty for any other text.
std::optional<std::string_view> yearOfDate(std::string_view text);

// A date whose year has two digits (05/25/79, 25.05.79, with a time after it or not), as a sheet
// saves a date "as shown": it could be of 19.. or of 20...
bool isDateWithShortYear(std::string_view text);
