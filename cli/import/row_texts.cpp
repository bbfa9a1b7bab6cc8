// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/row_texts.h"

#include "cli/sheets/csv_reader.h"
#include "cli/sheets/spreadsheet_text.h"
#include "cli/terminal/ascii_case.h"
#include "cli/terminal/terminal_text.h"
#include "storage/rules/display_text.h"
#include "storage/rules/integer_text.h"
#include "storage/rules/record_text.h"
#include "storage/rules/utf8_text.h"

namespace {

std::size_t indexOf(EntryField field) {
  return static_cast<std::size_t>(field);
}

// Up to `most` digits at the start of `text`, and how many.
std::size_t digitsAt(std::string_view text, std::size_t most) {
  std::size_t count = 0;
  while (count < text.size() && count <= most && text[count] >= '0' && text[count] <= '9') ++count;
  return count <= most ? count : 0;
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

std::optional<std::string> lengthOfTimedelta(std::string_view text) {
  // pandas: "0 days 02:02:00", "1 days 00:05:00.500000000"; a sign only on the days.
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const std::size_t dayDigits = digitsAt(text.substr(at), 9);
  if (dayDigits == 0) return std::nullopt;
  long long days = 0;
  for (std::size_t i = 0; i < dayDigits; ++i) days = days * 10 + (text[at + i] - '0');
  at += dayDigits;
  for (const std::string_view word : {std::string_view(" days "), std::string_view(" day ")}) {
    if (text.substr(at).starts_with(word)) {
      at += word.size();
      break;
    }
    if (word == " day ") return std::nullopt;
  }
  if (at < text.size() && text[at] == '+') ++at;
  long long parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && (at >= text.size() || text[at++] != ':')) return std::nullopt;
    const std::size_t count = digitsAt(text.substr(at), 2);
    if (count != 2) return std::nullopt;
    parts[i] = (text[at] - '0') * 10 + (text[at + 1] - '0');
    at += 2;
  }
  long long seconds = ((days * 24 + parts[0]) * 60 + parts[1]) * 60 + parts[2];
  if (at < text.size()) {
    if (text[at] != '.' || at + 1 == text.size()) return std::nullopt;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    if (text[at + 1] >= '5') ++seconds;  // to the nearest second
  }
  if (negative || days > 1'000'000) return std::nullopt;
  return lengthTextOfSeconds(seconds);
}

bool isDateWithShortYear(std::string_view text) {
  std::size_t at = 0;
  char separator = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t count = digitsAt(text.substr(at), 2);
    if (count == 0 || (i == 2 && count != 2)) return false;
    at += count;
    if (i == 2) break;
    if (at == text.size()) return false;
    const char c = text[at];
    if ((c != '-' && c != '.' && c != '/') || (separator != 0 && c != separator)) return false;
    separator = c;
    ++at;
  }
  return at == text.size() || text[at] == ' ';
}

std::optional<std::string_view> yearOfDate(std::string_view text) {
  std::string_view parts[3];
  char separator = 0;
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t count = digitsAt(text.substr(at), 4);
    if (count == 0) return std::nullopt;
    parts[i] = text.substr(at, count);
    at += count;
    if (i == 2) break;
    if (at == text.size()) return std::nullopt;
    const char c = text[at];
    if (c != '-' && c != '.' && c != '/') return std::nullopt;
    if (separator != 0 && c != separator) return std::nullopt;
    separator = c;
    ++at;
  }
  // A time may follow a date: after a blank or a T.
  if (at != text.size() && text[at] != ' ' && text[at] != 'T') return std::nullopt;
  const auto day = [](std::string_view part) { return part.size() <= 2; };
  if (parts[0].size() == 4 && day(parts[1]) && day(parts[2])) return parts[0];
  if (parts[2].size() == 4 && day(parts[0]) && day(parts[1])) return parts[2];
  return std::nullopt;
}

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

void RowTexts::fail(const SheetRow& row, ImportField field, const std::string& what) const {
  throw BadRow{where(row, field) + ": " + what};
}

// The field as UTF-8. Only a title or an owner can carry a spreadsheet's guard: numbers are
// never given one.
std::string_view RowTexts::decoded(const SheetRow& row, ImportField field, std::string& scratch) {
  const std::size_t column = columns_.at(field);
  std::string_view bytes = row.fields[column];
  const bool guardable = field == ImportField::title || field == ImportField::owner;
  // Most fields have no blank (nor any byte up to a blank) at either end: two looks.
  if (!bytes.empty() && (static_cast<unsigned char>(bytes.front()) <= ' ' ||
                         static_cast<unsigned char>(bytes.back()) <= ' ')) {
    // A quoted text (a sheet's text cell) is taken whole; a number never holds a blank.
    if (!guardable || !row.isQuoted(column)) bytes = withoutBlanks(bytes);
  }
  // Most fields: the same text in every character set, and nothing to refuse.
  if (isPlainAscii(bytes)) {
    return options_.spreadsheet && guardable ? withoutSpreadsheetGuard(bytes) : bytes;
  }
  const std::optional<std::string_view> text = decoder_.decode(bytes, scratch);
  if (!text) fail(row, field, decoder_.reason());
  // A record's text ends at its first zero byte: what came after would be lost unseen.
  if (text->find('\0') != std::string_view::npos) fail(row, field, "holds a zero byte");
  return options_.spreadsheet && guardable ? withoutSpreadsheetGuard(*text) : *text;
}

void RowTexts::take(const SheetRow& row) {
  const auto scratch = [&](EntryField field) -> std::string& { return scratch_[indexOf(field)]; };
  texts_.title = decoded(row, ImportField::title, scratch(EntryField::title));
  texts_.owner = columns_.has(ImportField::owner)
                     ? decoded(row, ImportField::owner, scratch(EntryField::owner))
                     : std::string_view(*options_.owner);
  const std::string_view year = decoded(row, ImportField::year, scratch(EntryField::year));
  const std::optional<std::string_view> dated = yearOfDate(year);
  if (dated && !datesAreYears_) {
    fail(row, ImportField::year,
         "'" + messageText(year) +
             "' is a date this column logs, not the year the film was made (--column year=HEADER "
             "takes the column of the year made)");
  }
  yearFromDate_ = dated.has_value();
  texts_.year = dated ? *dated : withoutZeroFraction(year);
  emptyParts_.clear();

  length_.reset();
  emptyLength_ = false;
  givenLength_ = {};
  if (columns_.has(ImportField::length)) {
    const std::string_view text = decoded(row, ImportField::length, lengthScratch_);
    givenLength_ = text;
    if (text.empty()) {
      emptyLength_ = true;
      texts_.hours = texts_.minutes = texts_.seconds = "0";
      return;
    }
    length_ = parseLength(text);
    if (!length_) {
      if (const std::optional<std::string> span = lengthOfTimedelta(text)) {
        timedeltaScratch_ = *span;
        length_ = parseLength(timedeltaScratch_);
      }
    }
    if (!length_) {
      fail(row, ImportField::length,
           "'" + messageText(text) + "' is not a length (" + kLengthForms + ")");
    }
    // The parts go to the rules as the digits a user would type, so that they clamp them.
    for (const EntryField part : kLengthParts) {
      scratch(part).clear();
      appendInt(scratch(part), partOf(*length_, part));
    }
    texts_.hours = scratch(EntryField::hours);
    texts_.minutes = scratch(EntryField::minutes);
    texts_.seconds = scratch(EntryField::seconds);
  } else if (columns_.has(ImportField::hours)) {
    // An empty part is 0, as an empty length is 0:00:00.
    texts_.hours =
        withoutZeroFraction(decoded(row, ImportField::hours, scratch(EntryField::hours)));
    texts_.minutes =
        withoutZeroFraction(decoded(row, ImportField::minutes, scratch(EntryField::minutes)));
    texts_.seconds =
        withoutZeroFraction(decoded(row, ImportField::seconds, scratch(EntryField::seconds)));
    if (texts_.hours.empty() || texts_.minutes.empty() || texts_.seconds.empty()) {
      for (std::string_view* text : {&texts_.hours, &texts_.minutes, &texts_.seconds}) {
        if (!text->empty()) continue;
        *text = "0";
        emptyParts_.push_back(text == &texts_.hours     ? EntryField::hours
                              : text == &texts_.minutes ? EntryField::minutes
                                                        : EntryField::seconds);
      }
    }
  } else {
    texts_.hours = texts_.minutes = texts_.seconds = "0";
  }
}
