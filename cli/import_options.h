// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// How `import` reads a CSV that another program wrote: its columns, a fixed owner, its separator,
// its character set, and a spreadsheet's text guards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/import_columns.h"
#include "cli/text_encoding.h"

struct ImportOptions {
  std::vector<ColumnChoice> columns;  // --column, in the order given
  std::optional<std::string> owner;   // --owner: the owner of every row
  char delimiter = ',';               // --delimiter
  TextEncoding encoding = TextEncoding::utf8;
  bool spreadsheet = false;  // take off the guards an export for spreadsheets adds
};

// The options as typed: --column FIELD=HEADER each, --owner when given, --delimiter, --encoding
// and --spreadsheet. Throws CliError naming the option that cannot be taken.
ImportOptions importOptionsFrom(const std::vector<std::string>& columns,
                                std::optional<std::string> owner, const std::string& delimiter,
                                const std::string& encoding, bool spreadsheet);

// One byte that can stand between fields (not '"', CR, LF, a zero byte or a byte above 127),
// or "tab" or "\t" for a tab, which is awkward to type. Empty for anything else.
std::optional<char> delimiterNamed(std::string_view text);
