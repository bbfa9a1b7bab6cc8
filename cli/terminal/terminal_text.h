// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Texts from a record or a CSV made safe to show on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/rules/display_text.h"

// displayText, as the browse window shows it, with control characters (which could move the
// cursor or recolour the terminal) shown as U+FFFD. Text already in UTF-8 (a message) goes
// through unchanged but for those.
std::string terminalText(std::string_view field);
// Columns that UTF-8 text takes on a terminal (East Asian wide characters take two).
std::size_t displayWidth(std::string_view utf8);
// terminalText of quotedText: enough of a rejected text in an error message to recognise it.
std::string messageText(std::string_view field, std::size_t most = kQuotedCharacters);
