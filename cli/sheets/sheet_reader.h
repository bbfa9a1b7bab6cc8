// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Reads one sheet of a workbook, Office Open XML (.xlsx, cli/sheets/xlsx_reader.h) or
// OpenDocument (.ods, cli/sheets/ods_reader.h), row by row as a CSV's rows are read
// (cli/sheets/csv_reader.h), numbered as the sheet numbers them; a Tellico collection (a zip
// archive too, cli/sheets/tellico_reader.h) is read the same way. A cell gives its text as the
// sheet holds it (cli/sheets/cell_text.h): a text cell its text, a number in decimal (1979, not
// 1979.0), a date as YYYY-MM-DD and a time or duration as H:MM:SS, a truth value as TRUE or
// FALSE.
//
// The import chooses among these and the other zip and XML collections by a file's first
// bytes; their headers come with this one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/sheets/film_diary.h"
#include "cli/sheets/gcstar_reader.h"

struct SheetRow;

// `name` is a regular file that begins as a zip archive does, as every workbook does.
bool isWorkbook(const std::string& name);

class SheetReader {
 public:
  // Opens the workbook and finds the sheet named `sheet` (exactly), else its first. Throws
  // CliError "NAME: reason", naming the sheets there are when `sheet` is not one of them.
  // A film diary's export (see filmDiaryList) is no workbook: the caller reads it as a CSV.
  SheetReader(const std::string& name, const std::optional<std::string>& sheet);
  SheetReader(const SheetReader&) = delete;
  SheetReader& operator=(const SheetReader&) = delete;
  ~SheetReader();

  // The bytes of the sheet's XML unpacked, for progress.
  std::uint64_t size() const;
  // The sheet's name.
  const std::string& sheetName() const;

  // Calls `each` for every row that holds a cell with text, in order, and `progress` with the
  // bytes of XML read so far. Throws CliError "NAME: reason" for a damaged workbook; whatever
  // `each` throws goes through.
  void read(const std::function<void(const SheetRow&)>& each,
            const std::function<void(std::uint64_t)>& progress);

 private:
  // The archive and the reader of its kind (sheet_reader.cpp).
  struct Workbook;
  std::unique_ptr<Workbook> book_;
};
