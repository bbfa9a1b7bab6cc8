// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Texts in a CSV meant for a spreadsheet. A spreadsheet takes a cell that begins with =, +, -, @,
// a tab or a carriage return as a formula (a title "=SUM(A1:A2)" would be lost, and worse, run);
// a leading ' makes it plain text. Every text that begins with ' gets one more, so that the guard
// can be taken off again without guessing.
#pragma once

#include <string_view>

// True when `text` needs the guard: it begins with one of the bytes above or with '.
bool needsSpreadsheetGuard(std::string_view text);

// `text` without the guard when it carries one (a ' before a text that needs the guard), else
// `text` itself: exactly what the guard added, and nothing else.
std::string_view withoutSpreadsheetGuard(std::string_view text);
