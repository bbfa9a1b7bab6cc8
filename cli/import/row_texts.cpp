// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/row_texts.h"

#include <cstdint>
#include <cstring>

#include "cli/sheets/csv_reader.h"
#include "cli/sheets/spreadsheet_text.h"
#include "cli/terminal/ascii_case.h"
#include "cli/terminal/terminal_text.h"
#include "storage/rules/date_text.h"
#include "storage/rules/display_text.h"
#include "storage/rules/integer_text.h"
#include "storage/rules/record_text.h"
#include "storage/rules/utf8_text.h"

namespace {

std::size_t indexOf(EntryField field) {
  return static_cast<std::size_t>(field);
}

// Blanks around a text are no part of it, unless the CSV quoted it.
std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether a date in the year column is the year made: not in a column of when a row was
// logged, rated, watched, added or changed, which a --column may point at.
bool datesAreTheYearMade(std::string_view header) {
  const std::string key = headerKey(header);
  if (key == "date" || key == "datum" || key == "fecha" || key == "data") return false;
  for (const char* logged : {"watched", "rated", "added", "created", "logged", "modified",
                             "changed", "viewed", "gesehen", "bewertet", "hinzugef", "erstellt"}) {
    if (key.find(logged) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

RowTexts::RowTexts(const std::string& source, const char* rowWord, const ImportColumns& columns,
                   const ImportOptions& options, CsvDecoder& decoder)
    : source_(source),
      rowWord_(rowWord),
      columns_(columns),
      options_(options),
      decoder_(decoder),
      datesAreYears_(datesAreTheYearMade(columns.header(ImportField::year))) {}

ImportField RowTexts::columnOf(EntryField field) const {
  const bool whole = columns_.has(ImportField::length);
  switch (field) {
    case EntryField::title:
      return ImportField::title;
    case EntryField::owner:
      return ImportField::owner;
    case EntryField::year:
      return ImportField::year;
    case EntryField::hours:
      return whole ? ImportField::length : ImportField::hours;
    case EntryField::minutes:
      return whole ? ImportField::length : ImportField::minutes;
    case EntryField::seconds:
      break;
  }
  return whole ? ImportField::length : ImportField::seconds;
}

bool RowTexts::fromOption(EntryField field) const {
  return field == EntryField::owner && !columns_.has(ImportField::owner);
}

std::string RowTexts::where(const SheetRow& row, EntryField field) const {
  return where(row, columnOf(field));
}

std::string RowTexts::where(const SheetRow& row) const {
  return source_ + ": " + rowWord_ + " " + std::to_string(row.line);
}

std::string RowTexts::where(const SheetRow& row, ImportField column) const {
  std::string name = fieldName(column);
  if (columns_.has(column) && !sameIgnoringCase(columns_.header(column), name)) {
    name = "\"" + messageText(columns_.header(column)) + "\" (" + name + ")";
  }
  return where(row) + ", column " + name;
}

bool RowTexts::fail(const SheetRow& row, ImportField field, const std::string& what) {
  fault_ = where(row, field) + ": " + what;
  return false;
}

// Only a title or an owner can carry a spreadsheet's guard: numbers are never given one.
std::optional<std::string_view> RowTexts::decoded(const SheetRow& row, ImportField field,
                                                  std::string& scratch) {
  const std::size_t column = columns_.at(field);
  std::string_view bytes = row.fields[column];
  const bool guardable = field == ImportField::title || field == ImportField::owner;
  // Most fields have no blank (nor any byte up to a blank) at either end: two looks.
  if (!bytes.empty() && (static_cast<unsigned char>(bytes.front()) <= ' ' ||
                         static_cast<unsigned char>(bytes.back()) <= ' ')) {
    // A quoted text (a sheet's text cell) is taken whole; a number never holds a blank.
    if (!guardable || !row.isQuoted(column)) bytes = withoutBlanks(bytes);
  }
  // One look at the bytes says both what the decoder must do and whether a zero byte is there.
  const AsciiMarks marks = asciiMarks(bytes);
  std::string_view text = bytes;
  if (marks.beyondAscii) {
    const std::optional<std::string_view> decoded = decoder_.decodeBeyondAscii(bytes, scratch);
    if (!decoded) {
      fail(row, field, decoder_.reason());
      return std::nullopt;
    }
    text = *decoded;
  }
  // A record's text ends at its first zero byte: what came after would be lost unseen. Every
  // character set read keeps a zero byte as the zero it is.
  if (marks.zero) {
    fail(row, field, "holds a zero byte");
    return std::nullopt;
  }
  return options_.spreadsheet && guardable ? withoutSpreadsheetGuard(text) : text;
}

bool RowTexts::take(const SheetRow& row) {
  const auto scratch = [&](EntryField field) -> std::string& { return scratch_[indexOf(field)]; };
  const std::optional<std::string_view> title =
      decoded(row, ImportField::title, scratch(EntryField::title));
  if (!title) return false;
  texts_.title = *title;
  if (columns_.has(ImportField::owner)) {
    const std::optional<std::string_view> owner =
        decoded(row, ImportField::owner, scratch(EntryField::owner));
    if (!owner) return false;
    texts_.owner = *owner;
  } else {
    texts_.owner = *options_.owner;
  }
  // Most numbers are digits alone: the same text in every character set, with nothing to trim,
  // no fraction and no date.
  if (const std::string_view digits = row.fields[columns_.at(ImportField::year)];
      isShortDigits(digits)) {
    yearFromDate_ = false;
    texts_.year = digits;
  } else {
    const std::optional<std::string_view> year =
        decoded(row, ImportField::year, scratch(EntryField::year));
    if (!year) return false;
    const std::optional<std::string_view> dated = yearOfDate(*year);
    if (dated && !datesAreYears_) {
      return fail(row, ImportField::year,
                  "'" + messageText(*year) +
                      "' is a date this column logs, not the year the film was made (--column "
                      "year=HEADER takes the column of the year made)");
    }
    yearFromDate_ = dated.has_value();
    texts_.year = dated ? *dated : withoutZeroFraction(*year);
  }
  emptyParts_.clear();

  length_.reset();
  emptyLength_ = false;
  givenLength_ = {};
  if (columns_.has(ImportField::length)) {
    const std::optional<std::string_view> text = decoded(row, ImportField::length, lengthScratch_);
    if (!text) return false;
    givenLength_ = *text;
    if (text->empty()) {
      emptyLength_ = true;
      texts_.hours = texts_.minutes = texts_.seconds = "0";
      return true;
    }
    length_ = parseLength(*text);
    if (!length_) length_ = lengthOfTimedelta(*text);
    if (!length_) {
      return fail(row, ImportField::length,
                  "'" + messageText(*text) + "' is not a length (" + kLengthForms + ")");
    }
    // The rules take the numbers (length()); the texts of the parts are none.
    texts_.hours = texts_.minutes = texts_.seconds = {};
  } else if (columns_.has(ImportField::hours)) {
    std::string_view* const parts[] = {&texts_.hours, &texts_.minutes, &texts_.seconds};
    for (std::size_t i = 0; i < std::size(kLengthParts); ++i) {
      const EntryField part = kLengthParts[i];
      if (const std::string_view digits = row.fields[columns_.at(columnOf(part))];
          isShortDigits(digits)) {
        *parts[i] = digits;
        continue;
      }
      const std::optional<std::string_view> text = decoded(row, columnOf(part), scratch(part));
      if (!text) return false;
      *parts[i] = withoutZeroFraction(*text);
    }
    // An empty part is 0, as an empty length is 0:00:00.
    for (std::size_t i = 0; i < std::size(kLengthParts); ++i) {
      if (!parts[i]->empty()) continue;
      *parts[i] = "0";
      emptyParts_.push_back(kLengthParts[i]);
    }
  } else {
    texts_.hours = texts_.minutes = texts_.seconds = "0";
  }
  return true;
}
