// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A video's length written as one value, as other catalogues and spreadsheets keep it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct LengthParts {
  std::int32_t hours = 0;
  std::int32_t minutes = 0;  // 0 to 59
  std::int32_t seconds = 0;  // 0 to 59
};

// "H:MM:SS", "H:MM" (hours and minutes) or a whole number of minutes, each part decimal digits
// and nothing else. Seconds and minutes carry into the larger unit (170 minutes is 2:50:00); the
// caller clamps the result as any other length. Empty when the text is none of these or its hours
// do not fit 32 bits.
std::optional<LengthParts> parseLength(std::string_view text);
