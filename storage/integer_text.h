// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The entry rules' integer: an optional sign and decimal digits in the 32-bit range, nothing
// else (no blanks, no other notation).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

std::optional<std::int32_t> parseInt32(std::string_view text);
