// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_options.h"

#include "cli/ascii_case.h"
#include "cli/cli_error.h"
#include "cli/terminal_text.h"

std::optional<char> delimiterNamed(std::string_view text) {
  // The second form is the two characters backslash and t as typed; a real tab character is a
  // single byte and passes the checks below.
  if (sameIgnoringCase(text, "tab") || text == "\\t") return '\t';
  if (text.size() != 1) return std::nullopt;
  const auto byte = static_cast<unsigned char>(text[0]);
  // The byte is compared as unsigned: where char is signed, a byte above 127 would be negative and
  // slip past the upper bound.
  if (byte == '"' || byte == '\r' || byte == '\n' || byte == 0 || byte > 0x7F) return std::nullopt;
  return text[0];
}

ImportOptions importOptionsFrom(const std::vector<std::string>& columns,
                                std::optional<std::string> owner, const std::string& delimiter,
                                const std::string& encoding, bool spreadsheet) {
  ImportOptions options;
  for (const std::string& column : columns) options.columns.push_back(parseColumnChoice(column));
  options.owner = std::move(owner);
  const std::optional<char> between = delimiterNamed(delimiter);
  // An empty --delimiter ends here too, since its size is not 1; it does not fall back to the
  // comma that ImportOptions starts with.
  if (!between) {
    throw CliError("--delimiter " + messageText(delimiter) +
                   ": not one byte that can stand between fields (, ; tab or another)");
  }
  options.delimiter = *between;
  const std::optional<TextEncoding> characterSet = encodingNamed(encoding);
  if (!characterSet) {
    throw CliError("--encoding " + messageText(encoding) + ": utf-8, windows-1252 or latin-1");
  }
  options.encoding = *characterSet;
  options.spreadsheet = spreadsheet;
  return options;
}
