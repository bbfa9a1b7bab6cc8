// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The entry rules' integer: an optional sign and decimal digits in the 32-bit range, nothing
// else (no blanks, no other notation).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<std::int32_t> parseInt32(std::string_view text);

// `text` without a fraction of zeros ("1979.0", "2.00", "-3." give "1979", "2", "-3"), which is
// how a sheet's number column or pandas writes a whole number: the same number, for the integer
// rule above to take. Any other text comes back whole.
std::string_view withoutZeroFraction(std::string_view text);
