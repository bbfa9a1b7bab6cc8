// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// One table of an OpenDocument spreadsheet (.ods), read row by row from its content.xml: a
// cell's text from its paragraphs (spaces, tabs and line breaks as written, notes left out), a
// number, date, time or truth value from its typed value (cli/sheets/cell_text.h), and a row or
// cell repeated as often as the sheet says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class WorkbookArchive;
struct SheetRow;

class OdsSheet {
 public:
  // Finds the table named `wanted` (exactly), else the first, in content.xml of `archive`.
  // Throws CliError "NAME: reason": no such table (naming those there are), XML that does not
  // parse.
  OdsSheet(const WorkbookArchive& archive, const std::optional<std::string>& wanted);

  const std::string& name() const { return name_; }
  // The part the table is in.
  static constexpr const char* kMember = "content.xml";

  // Calls `each` for every row of the table that holds a cell with text, numbered from 1 as
  // the sheet numbers it, and `progress` with the bytes of XML unpacked so far. Throws CliError
  // "NAME: reason" for a damaged sheet (a cell too long); whatever `each` throws goes through.
  void read(const WorkbookArchive& archive, const std::function<void(const SheetRow&)>& each,
            const std::function<void(std::uint64_t)>& progress) const;

 private:
  std::string name_;
};
