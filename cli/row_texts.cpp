// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/row_texts.h"

#include "cli/ascii_case.h"
#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/record_text.h"
#include "cli/spreadsheet_text.h"
#include "cli/terminal_text.h"
#include "cli/text.h"

RowTexts::RowTexts(const std::string& csvName, const ImportColumns& columns,
                   const ImportOptions& options)
    : csvName_(csvName), columns_(columns), options_(options) {}

std::string RowTexts::columnName(ImportField field) const {
  const char* name = fieldName(field);
  if (!columns_.has(field)) return name;
  const std::string& header = columns_.header(field);
  if (sameIgnoringCase(header, name)) return name;
  return "\"" + messageText(header) + "\" (" + name + ")";
}

ImportField RowTexts::fieldOf(Text which) const {
  switch (which) {
    case title:
      return ImportField::title;
    case owner:
      return ImportField::owner;
    case year:
      return ImportField::year;
    case hours:
      return length_ ? ImportField::length : ImportField::hours;
    case minutes:
      return length_ ? ImportField::length : ImportField::minutes;
    case seconds:
    case kTextCount:
      break;
  }
  return length_ ? ImportField::length : ImportField::seconds;
}

void RowTexts::fail(const CsvRow& row, ImportField field, const std::string& what) const {
  throw CliError(csvName_ + ": line " + std::to_string(row.line) + ", column " + columnName(field) +
                 ": " + what);
}

// The field as UTF-8: the CSV's own bytes when they are UTF-8 already, else the copy in `scratch`.
// Only a title or an owner can carry a spreadsheet's guard: numbers are never given one.
std::string_view RowTexts::decoded(const CsvRow& row, ImportField field,
                                   std::string& scratch) const {
  std::string_view text = row.fields[columns_.at(field)];
  if (options_.encoding == TextEncoding::utf8) {
    if (!isUtf8(text)) fail(row, field, notDecodedReason(options_.encoding));
  } else {
    scratch.clear();
    if (!appendDecoded(scratch, text, options_.encoding)) {
      fail(row, field, notDecodedReason(options_.encoding));
    }
    text = scratch;
  }
  // A record's text ends at its first zero byte: what came after would be lost unseen.
  if (text.find('\0') != std::string_view::npos) fail(row, field, "holds a zero byte");
  const bool guardable = field == ImportField::title || field == ImportField::owner;
  return options_.spreadsheet && guardable ? withoutSpreadsheetGuard(text) : text;
}

void RowTexts::take(const CsvRow& row) {
  texts_[title] = decoded(row, ImportField::title, scratch_[title]);
  texts_[owner] = columns_.has(ImportField::owner)
                      ? decoded(row, ImportField::owner, scratch_[owner])
                      : std::string_view(*options_.owner);
  texts_[year] = decoded(row, ImportField::year, scratch_[year]);

  length_.reset();
  if (columns_.has(ImportField::length)) {
    const std::string_view text = decoded(row, ImportField::length, lengthScratch_);
    givenLength_ = text;
    if (text.empty()) fail(row, ImportField::length, "empty (every field must be filled in)");
    length_ = parseLength(text);
    if (!length_) {
      fail(row, ImportField::length,
           "'" + messageText(text) + "' is not a length (H:MM:SS, H:MM or whole minutes)");
    }
    const std::int32_t parts[] = {length_->hours, length_->minutes, length_->seconds};
    for (int part = 0; part < 3; ++part) {
      std::string& digits = scratch_[hours + part];
      digits.clear();
      appendInt(digits, parts[part]);
      texts_[hours + part] = digits;
    }
  } else if (columns_.has(ImportField::hours)) {
    texts_[hours] = decoded(row, ImportField::hours, scratch_[hours]);
    texts_[minutes] = decoded(row, ImportField::minutes, scratch_[minutes]);
    texts_[seconds] = decoded(row, ImportField::seconds, scratch_[seconds]);
  } else {
    for (const Text part : {hours, minutes, seconds}) texts_[part] = "0";
  }
}
