// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Reads one sheet of a workbook, Office Open XML (.xlsx) or OpenDocument (.ods), row by row as
// a CSV's rows are read (cli/csv_reader.h), numbered as the sheet numbers them. libzip opens the
// archive and expat reads its XML as it is unpacked. A cell gives its text as the sheet holds
// it: a text cell its text, a number in decimal (1979, not 1979.0), a date as YYYY-MM-DD and a
// time or duration as H:MM:SS, a truth value as TRUE or FALSE.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct CsvRow;

// `name` begins as a zip archive does, as every workbook does.
bool isWorkbook(const std::string& name);

class SheetReader {
 public:
  // Opens the workbook and finds the sheet named `sheet` (exactly), else its first. Throws
  // CliError "NAME: reason", naming the sheets there are when `sheet` is not one of them.
  SheetReader(const std::string& name, const std::optional<std::string>& sheet);
  SheetReader(const SheetReader&) = delete;
  SheetReader& operator=(const SheetReader&) = delete;
  ~SheetReader();

  // The bytes of the sheet's XML, for progress.
  std::uint64_t size() const;
  // The sheet's name.
  const std::string& sheetName() const;

  // Calls `each` for every row that holds a cell with text, in order, and `progress` with the
  // bytes of XML read so far. Throws CliError "NAME: reason" for a damaged workbook.
  void read(const std::function<void(const CsvRow&)>& each,
            const std::function<void(std::uint64_t)>& progress);

  // The archive and what its parts say of the sheet (sheet_reader.cpp).
  struct Workbook;

 private:
  std::unique_ptr<Workbook> book_;
};
