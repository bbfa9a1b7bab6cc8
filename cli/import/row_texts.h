// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The six texts the entry rules take (storage/rules/entry_rules.h), from one row of a CSV or sheet
// to import: each from its column, as UTF-8, without a spreadsheet's guard; the owner from --owner
// when it stands in for the column; the length from one column by the length grammar
// (storage/rules/length_text.h) or as pandas writes a Timedelta, or 0:00:00 when there is none or
// its cell is empty (and an empty hour, minute or second 0); numbers as sheets write them (1979.0
// is 1979, and a full date in a column of the year made gives its year). Blanks around a value are
// no part of it, unless it is a title or an owner that a CSV quoted or a sheet holds as text
// (SheetRow::quoted). The rules themselves are not applied here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/import/import_columns.h"
#include "cli/import/import_options.h"
#include "cli/sheets/text_encoding.h"
#include "storage/rules/entry_rules.h"
#include "storage/rules/length_text.h"

struct SheetRow;

class RowTexts {
 public:
  // `source` ("in.csv"), `rowWord` ("line" for a CSV, "row" for a sheet), `columns`, `options`
  // and `decoder` must outlive this.
  RowTexts(const std::string& source, const char* rowWord, const ImportColumns& columns,
           const ImportOptions& options, CsvDecoder& decoder);

  // Takes the texts of `row`, which has as many fields as the header; the views stay valid
  // until the next call. False, with fault() saying why, for a text that is not in the file's
  // character set or holds a zero byte, for a length column that holds no length, and for a
  // year that is a date in a column of when a row was logged.
  [[nodiscard]] bool take(const SheetRow& row);
  // Why take() refused its row: "NAME: line N, column C: reason".
  const std::string& fault() const { return fault_; }

  const EntryTexts& texts() const { return texts_; }
  // The length as the column gave it, when the row has one: then the length's texts are not
  // set, and the rules take these numbers (applyEntryRules with a length).
  const std::optional<LengthParts>& length() const { return length_; }
  // That column's text, when there is one.
  std::string_view givenLength() const { return givenLength_; }
  // The row has a length column whose cell is empty (stored as 0:00:00).
  bool emptyLength() const { return emptyLength_; }
  // The hours, minutes or seconds whose cells are empty (each stored as 0).
  const std::vector<EntryField>& emptyParts() const { return emptyParts_; }
  // The year was a date (the first time only, for one note).
  bool takeYearFromDate() {
    const bool first = yearFromDate_ && !yearFromDateSaid_;
    yearFromDateSaid_ = yearFromDateSaid_ || yearFromDate_;
    return first;
  }

  // "NAME: line N, column C", where a message about `field` of `row` points: the column it came
  // from (the length column for hours, minutes and seconds taken from one), by the field's name,
  // and by the header's own text too when that is another.
  std::string where(const SheetRow& row, EntryField field) const;
  std::string where(const SheetRow& row) const;
  // The field's text came from --owner, not from the file.
  bool fromOption(EntryField field) const;

 private:
  ImportField columnOf(EntryField field) const;
  std::string where(const SheetRow& row, ImportField column) const;
  // The field as UTF-8, or empty with fault_ set.
  std::optional<std::string_view> decoded(const SheetRow& row, ImportField field,
                                          std::string& scratch);
  // Sets fault_ for `field` of `row`; false, for take() to give.
  bool fail(const SheetRow& row, ImportField field, const std::string& what);

  const std::string& source_;
  const char* rowWord_;
  const ImportColumns& columns_;
  const ImportOptions& options_;
  CsvDecoder& decoder_;
  EntryTexts texts_;
  std::string scratch_[kEntryFieldCount];  // reused: decoded texts
  std::string lengthScratch_;
  std::string fault_;
  std::vector<EntryField> emptyParts_;
  bool datesAreYears_;
  std::optional<LengthParts> length_;
  std::string_view givenLength_;
  bool emptyLength_ = false;
  bool yearFromDate_ = false, yearFromDateSaid_ = false;
};
