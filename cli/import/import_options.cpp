// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/import_options.h"

#include "cli/terminal/ascii_case.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/terminal_text.h"

std::optional<char> delimiterNamed(std::string_view text) {
  // "\\t" here is the two characters backslash and t, as typed on a command line; a real tab
  // character passes through the one-byte path below.
  if (sameIgnoringCase(text, "tab") || text == "\\t") return '\t';
  if (text.size() != 1) return std::nullopt;
  // As a plain char, a byte above 127 may be negative and would slip past the comparison with
  // 0x7F.
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte == '"' || byte == '\r' || byte == '\n' || byte == 0 || byte > 0x7F) return std::nullopt;
  return text[0];
}

ImportOptions importOptionsFrom(const ImportOptionTexts& texts) {
  ImportOptions options;
  for (const std::string& column : texts.columns) {
    options.columns.push_back(parseColumnChoice(column));
  }
  for (const std::string& header : texts.skipColumns) {
    // Refuses an empty header as well as one of blanks; any other is kept exactly as typed, blanks
    // included.
    if (header.find_first_not_of(" \t") == std::string::npos) {
      throw CliError("--skip-column \"" + messageText(header) + "\": no header");
    }
    options.skipColumns.push_back(header);
  }
  options.owner = texts.owner;
  if (texts.delimiter) {
    options.delimiter = delimiterNamed(*texts.delimiter);
    // A value that cannot be read must stop here: an empty options.delimiter means "not given",
    // and the separator would then quietly be found from the file.
    if (!options.delimiter) {
      throw CliError("--delimiter " + messageText(*texts.delimiter) +
                     ": not one byte that can stand between fields (, ; tab or another)");
    }
  }
  if (texts.encoding) {
    options.encoding = encodingNamed(*texts.encoding);
    if (!options.encoding) {
      throw CliError("--encoding " + messageText(*texts.encoding) + ": " + kEncodingNames);
    }
  }
  options.sheet = texts.sheet;
  options.spreadsheet = texts.spreadsheet;
  options.skipBadRows = texts.skipBadRows;
  options.skipDuplicates = texts.skipDuplicates;
  options.dryRun = texts.dryRun;
  options.verbose = texts.verbose;
  options.noLength = texts.noLength;
  options.allKinds = texts.allKinds;
  return options;
}
