// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The six texts the entry rules take (storage/entry_rules.h), from one row of a CSV to import:
// each from its column, as UTF-8, without a spreadsheet's guard; the owner from --owner when it
// stands in for the column; the length from one column split into its parts, or 0:00:00 when the
// CSV has none. The rules themselves are not applied here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/import_columns.h"
#include "cli/import_options.h"
#include "cli/length_text.h"
#include "storage/entry_rules.h"

struct CsvRow;

class RowTexts {
 public:
  // `csvName`, `columns` and `options` must outlive this.
  RowTexts(const std::string& csvName, const ImportColumns& columns, const ImportOptions& options);

  // Takes the texts of `row`, which has as many fields as the header. Throws CliError
  // "CSV: line N, column NAME: reason" for a text that is not in the CSV's character set or
  // holds a zero byte, and for a length column that holds no length. The views stay valid until
  // the next call.
  void take(const CsvRow& row);

  const EntryTexts& texts() const { return texts_; }
  // The length as the column gave it after the carry, when the CSV has a length column.
  const std::optional<LengthParts>& length() const { return length_; }
  // That column's text, when there is one.
  std::string_view givenLength() const { return givenLength_; }

  // "CSV: line N, column NAME", where a message about `field` of `row` points: the column it
  // came from (the length column for hours, minutes and seconds taken from one), by the field's
  // name, and by the header's own text too when that is another.
  std::string where(const CsvRow& row, EntryField field) const;
  // The field's text came from --owner, not from the CSV.
  bool fromOption(EntryField field) const;

 private:
  ImportField columnOf(EntryField field) const;
  std::string where(const CsvRow& row, ImportField column) const;
  std::string_view decoded(const CsvRow& row, ImportField field, std::string& scratch) const;
  [[noreturn]] void fail(const CsvRow& row, ImportField field, const std::string& what) const;

  const std::string& csvName_;
  const ImportColumns& columns_;
  const ImportOptions& options_;
  EntryTexts texts_;
  std::string scratch_[kEntryFieldCount];  // reused: decoded texts, and the length's parts
  std::string lengthScratch_;
  std::optional<LengthParts> length_;
  std::string_view givenLength_;
};
