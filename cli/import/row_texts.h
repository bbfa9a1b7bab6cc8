// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The six texts the entry rules take (rules/entry_rules.h), from one row of a CSV or sheet to
// import: each from its column, as UTF-8, without a spreadsheet's guard; the owner from --owner
// when it stands in for the column; the length from one column by the length grammar
// (rules/length_text.h) or as pandas writes a Timedelta, or 0:00:00 when there is none or its
// cell is empty (and an empty hour, minute or second 0); numbers as sheets write them (1979.0 is
// 1979, and a full date in a column of the year made gives its year). Blanks around a value are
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
#include "rules/entry_rules.h"
#include "rules/length_text.h"

struct SheetRow;

// A row that cannot be imported: "NAME: line N, column C: reason".
struct BadRow {
  std::string message;
};

class RowTexts {
 public:
  // `source` ("in.csv"), `rowWord` ("line" for a CSV, "row" for a sheet), `columns`, `options`
  // and `decoder` must outlive this.
  RowTexts(const std::string& source, const char* rowWord, const ImportColumns& columns,
           const ImportOptions& options, CsvDecoder& decoder);

  // Takes the texts of `row`, which has as many fields as the header. Throws BadRow for a text
  // that is not in the file's character set or holds a zero byte, for a length column that
  // holds no length, and for a year that is a date in a column
  // of when a row was logged. The views stay valid until the next call.
  void take(const SheetRow& row);

  const EntryTexts& texts() const { return texts_; }
  // The length as the column gave it, when the row has one.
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
  std::string_view decoded(const SheetRow& row, ImportField field, std::string& scratch);
  [[noreturn]] void fail(const SheetRow& row, ImportField field, const std::string& what) const;

  const std::string& source_;
  const char* rowWord_;
  const ImportColumns& columns_;
  const ImportOptions& options_;
  CsvDecoder& decoder_;
  EntryTexts texts_;
  std::string scratch_[kEntryFieldCount];  // reused: decoded texts, and the length's parts
  std::string lengthScratch_, timedeltaScratch_;
  std::vector<EntryField> emptyParts_;
  bool datesAreYears_;
  std::optional<LengthParts> length_;
  std::string_view givenLength_;
  bool emptyLength_ = false;
  bool yearFromDate_ = false, yearFromDateSaid_ = false;
};

// The year of a full date (1979-05-25, 25.05.1979, 5/25/1979, with a time after it or not), or
// empty for any other text.
std::optional<std::string_view> yearOfDate(std::string_view text);
// A date whose year has two digits (05/25/79, 25.05.79), as a sheet saves a date "as shown".
bool isDateWithShortYear(std::string_view text);
// A pandas Timedelta ("0 days 02:02:00", a fraction of a second rounded) as H:MM:SS, the hours
// past 23 for a day or more; empty for any other text.
std::optional<std::string> lengthOfTimedelta(std::string_view text);
