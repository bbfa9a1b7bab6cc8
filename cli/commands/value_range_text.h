// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The ranges `find` takes: "A..B", "A.." (from A), "..B" (up to B) or "A" (A alone), both ends
// included. Years are integers; lengths are H:MM:SS, H:MM or whole minutes, as `import` takes
// them (storage/rules/length_text.h), and come out in seconds, each end at the precision it is
// written in (lengthRangeMost: "..90" holds 1:30:59, "..1:30:00" does not).
#pragma once

#include <string>

#include "storage/rules/collection_query.h"

// How a help text or a message names the forms.
inline constexpr const char* kRangeForms = "A..B, A.., ..B or A";

// Throw CliError naming `option` and the text.
ValueRange yearRange(const std::string& option, const std::string& text);
ValueRange lengthRange(const std::string& option, const std::string& text);
