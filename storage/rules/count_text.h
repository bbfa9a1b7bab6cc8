// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A count and the noun it counts, as every message of the companion, the record file and the
// catalogue phrases one: "1 record", "3 records", "0 bad rows".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The count in decimal digits as std::to_string writes them (no thousands separator), a space,
// then `one` for a count of 1 and `more` for any other.
std::string countText(std::uint64_t count, std::string_view one, std::string_view more);

// countText of records: "1 record", "3 records".
std::string recordsText(std::uint64_t count);
