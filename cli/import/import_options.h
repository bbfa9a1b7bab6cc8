// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How `import` reads a CSV or a sheet that another program wrote: its columns, a fixed owner,
// its separator and character set (found from the file when not given), a spreadsheet's text
// guards, which sheet of a workbook, and what to do with bad rows and second copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/import/import_columns.h"
#include "cli/sheets/text_encoding.h"

struct ImportOptions {
  std::vector<ColumnChoice> columns;     // --column, in the order given
  std::vector<std::string> skipColumns;  // --skip-column: the headers of columns left out
  std::optional<std::string> owner;      // --owner: the owner of every row
  std::optional<char> delimiter;         // --delimiter; else the header line's
  std::optional<TextEncoding> encoding;  // --encoding; else UTF-16, UTF-8 or Windows-1252
  bool noLength = false;                 // --no-length: every length 0:00:00, on purpose
  bool allKinds = false;                 // --all-kinds: a film site's series and episodes too
  bool spreadsheet = false;              // take off the guards an export for spreadsheets adds
  std::optional<std::string> sheet;      // --sheet: a workbook's sheet by name; else its first
  bool skipBadRows = false;              // store the good rows and name the others
  bool skipDuplicates = false;  // leave out a row that is a video the file or an earlier row has
  bool dryRun = false;          // everything but the write
  bool verbose = false;         // every note named, none counted in a sum
  // With dryRun: how many records ImportResult::records holds at most; the rest wait in a
  // scratch file and are counted (ImportResult::notShown), so that memory stays small.
  std::size_t recordsKeptMost = SIZE_MAX;
};

// The options as typed, each given or not. Throws CliError naming the option that cannot be
// taken.
struct ImportOptionTexts {
  std::vector<std::string> columns, skipColumns;
  std::optional<std::string> owner, delimiter, encoding, sheet;
  bool spreadsheet = false, skipBadRows = false, skipDuplicates = false, dryRun = false,
       verbose = false;
  bool noLength = false, allKinds = false;
};
ImportOptions importOptionsFrom(const ImportOptionTexts& texts);

// One byte that can stand between fields (not '"', CR, LF, a zero byte or a byte above 127),
// or "tab" or "\t" for a tab, which is awkward to type. Empty for anything else.
std::optional<char> delimiterNamed(std::string_view text);
