// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/sheets/spreadsheet_text.h"

// Judges by the first byte alone whether a text needs the guard, and takes one off only where the
// rest needs it.
bool needsSpreadsheetGuard(std::string_view text) {
  if (text.empty()) return false;
  switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
    case '\'':
      return true;
    default:
      return false;
  }
}

std::string_view withoutSpreadsheetGuard(std::string_view text) {
  // ''tis becomes 'tis, but 'tis stays whole.
  if (text.starts_with('\'') && needsSpreadsheetGuard(text.substr(1))) text.remove_prefix(1);
  return text;
}
