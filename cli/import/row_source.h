// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The rows of a file to import, handed on one by one whatever the file is: a workbook's sheet
// (xlsx, ods, a Tellico collection), a film diary's export zip, a JSON array of objects (our
// export), a GCstar collection, or a CSV. The import and the catalogue's preview of it read a
// file through this one choice.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cli/import/import_options.h"
#include "cli/sheets/csv_reader.h"
#include "cli/sheets/json_rows.h"
#include "cli/sheets/sheet_reader.h"
#include "posix/stop_token.h"

class RowSource {
 public:
  // Chooses the reader by what the file is (ImportOptions: --sheet, --delimiter, --encoding).
  // Throws CliError for an option that does not fit the file.
  RowSource(const std::string& name, const ImportOptions& options, StopToken stop);
  const char* rowWord() const { return sheet_ || gcstar_ ? "row" : json_ ? "object" : "line"; }
  std::uint64_t size() const { return sheet_ ? sheet_->size() : csv_ ? csv_->size() : 0; }
  // The separator found, once reading has begun, when none was given; 0 for a sheet.
  char delimiter() const { return csv_ ? csv_->delimiter() : 0; }
  // "UTF-16LE" or "UTF-16BE" for a CSV found to be UTF-16, once reading has begun.
  const char* utf16Found() const { return csv_ ? csv_->utf16Found() : nullptr; }
  // The CSV within an archive that is read ("watched.csv"), or empty.
  const std::string& member() const { return member_; }
  // Hands each row, the header first, to `each`, and how far it has read to `progress`. Throws
  // what the reader of the file's kind throws (CliError for a file that cannot be read so,
  // StopRequested for a stop that ended a wait for a pipe), and what `each` and `progress` throw.
  void read(const std::function<void(const SheetRow&)>& each,
            const std::function<void(std::uint64_t)>& progress);
  // The same until `each` returns false: then the rest of the file is not read.
  void readWhile(const std::function<bool(const SheetRow&)>& each,
                 const std::function<void(std::uint64_t)>& progress);

 private:
  std::optional<SheetReader> sheet_;
  std::optional<JsonRows> json_;
  std::optional<std::string> gcstar_;
  std::optional<CsvReader> csv_;
  std::string member_;
};
