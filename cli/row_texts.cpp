// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/row_texts.h"

#include "cli/ascii_case.h"
#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/spreadsheet_text.h"
#include "cli/terminal_text.h"
#include "storage/display_text.h"
#include "storage/record_text.h"

namespace {

// Fills the entry texts of one row with views, which point into the row's own bytes, a scratch
// string kept here, the --owner option or a literal. take() sets length_ anew for each row, and
// columnOf() reads it afterwards to tell which column the hours, minutes and seconds came from. So
// where() for an entry field answers for the row last taken.
std::size_t indexOf(EntryField field) {
  return static_cast<std::size_t>(field);
}

}  // namespace

RowTexts::RowTexts(const std::string& csvName, const ImportColumns& columns,
                   const ImportOptions& options)
    : csvName_(csvName), columns_(columns), options_(options) {}

ImportField RowTexts::columnOf(EntryField field) const {
  switch (field) {
    case EntryField::title:
      return ImportField::title;
    case EntryField::owner:
      return ImportField::owner;
    case EntryField::year:
      return ImportField::year;
    case EntryField::hours:
      return length_ ? ImportField::length : ImportField::hours;
    case EntryField::minutes:
      return length_ ? ImportField::length : ImportField::minutes;
    case EntryField::seconds:
      // Seconds leave the switch for the return below, so that every path through the function
      // ends in a return.
      break;
  }
  return length_ ? ImportField::length : ImportField::seconds;
}

bool RowTexts::fromOption(EntryField field) const {
  // The same test by which take() chooses the option's owner; the two must change together.
  return field == EntryField::owner && !columns_.has(ImportField::owner);
}

std::string RowTexts::where(const CsvRow& row, EntryField field) const {
  return where(row, columnOf(field));
}

std::string RowTexts::where(const CsvRow& row, ImportField column) const {
  std::string name = fieldName(column);
  // A header that differs from the field's name only in case is not quoted: it would tell the user
  // nothing more.
  if (columns_.has(column) && !sameIgnoringCase(columns_.header(column), name)) {
    name = "\"" + messageText(columns_.header(column)) + "\" (" + name + ")";
  }
  return csvName_ + ": line " + std::to_string(row.line) + ", column " + name;
}

void RowTexts::fail(const CsvRow& row, ImportField field, const std::string& what) const {
  throw CliError(where(row, field) + ": " + what);
}

// The field as UTF-8: the CSV's own bytes when they are UTF-8 already, else the copy in `scratch`.
// Only a title or an owner can carry a spreadsheet's guard: numbers are never given one.
std::string_view RowTexts::decoded(const CsvRow& row, ImportField field,
                                   std::string& scratch) const {
  // The index is not checked here, so the row must have a field for every column of the header.
  std::string_view text = row.fields[columns_.at(field)];
  if (options_.encoding == TextEncoding::utf8) {
    if (!isUtf8(text)) fail(row, field, notDecodedReason(options_.encoding));
  } else {
    // Decoding appends, so the last row's text must go first. The view is taken only once the
    // string is complete, as growing it may move its bytes.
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
  // One string for each field, as the views in texts_ are held together until the next row. The
  // length column has lengthScratch_ instead, since givenLength_ still views its text while the
  // parts are written to the strings of hours, minutes and seconds.
  const auto scratch = [&](EntryField field) -> std::string& { return scratch_[indexOf(field)]; };
  texts_.title = decoded(row, ImportField::title, scratch(EntryField::title));
  // Without an owner column the option must be set: it is dereferenced unchecked.
  texts_.owner = columns_.has(ImportField::owner)
                     ? decoded(row, ImportField::owner, scratch(EntryField::owner))
                     : std::string_view(*options_.owner);
  texts_.year = decoded(row, ImportField::year, scratch(EntryField::year));

  // Cleared before anything else about the length, so that a row never keeps the length of the row
  // before.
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
    // The parts go to the rules as the digits a user would type, so that they clamp them.
    const std::pair<EntryField, std::int32_t> parts[] = {{EntryField::hours, length_->hours},
                                                         {EntryField::minutes, length_->minutes},
                                                         {EntryField::seconds, length_->seconds}};
    // Parts of 2, 2 and 0 become "2", "2" and "0", without padding.
    for (const auto& [field, value] : parts) {
      scratch(field).clear();
      appendInt(scratch(field), value);
    }
    texts_.hours = scratch(EntryField::hours);
    texts_.minutes = scratch(EntryField::minutes);
    texts_.seconds = scratch(EntryField::seconds);
  } else if (columns_.has(ImportField::hours)) {
    texts_.hours = decoded(row, ImportField::hours, scratch(EntryField::hours));
    texts_.minutes = decoded(row, ImportField::minutes, scratch(EntryField::minutes));
    texts_.seconds = decoded(row, ImportField::seconds, scratch(EntryField::seconds));
  } else {
    texts_.hours = texts_.minutes = texts_.seconds = "0";
  }
}
