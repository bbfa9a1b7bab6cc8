// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_columns.h"

#include <iterator>

#include "cli/ascii_case.h"
#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/terminal_text.h"
#include "rules/record_fields.h"

namespace {

// The record's fields in its order, then the length whole, by the names rules/record_fields.h
// gives them.
constexpr const char* nameAt(std::size_t field) {
  // The index one past the record's own fields is the length; the assertion below keeps
  // ImportField::length there.
  return field < kEntryFieldCount ? nameOf(kRecordFields[field]) : kLengthName;
}
// One number serves as an ImportField, an index into kRecordFields and a row of kOtherNames, so
// moving a field in one of them alone would give it another field's names. Only year and length
// are checked here; the order of the first five has to be kept by hand.
static_assert(static_cast<std::size_t>(ImportField::length) == kEntryFieldCount &&
              static_cast<std::size_t>(ImportField::year) == 5 &&
              kRecordFields[5] == EntryField::year);

// The names other programs give each field. German ones too, as a sheet of one's own is often
// headed in one's own language.
const std::vector<std::string_view> kOtherNames[kImportFieldCount] = {
    {"name", "film", "movie", "titel"},
    {"owned by", "besitzer"},
    {},
    {},
    {},
    {"year made", "released", "jahr"},
    {"runtime", "running time", "duration", "runtime (mins)", "l\xC3\xA4nge", "laufzeit", "dauer"},
};

// The names a field is found by, its own first; the first one a header has wins.
std::vector<std::string_view> namesOf(std::size_t field) {
  std::vector<std::string_view> names{nameAt(field)};
  names.insert(names.end(), kOtherNames[field].begin(), kOtherNames[field].end());
  return names;
}

std::string quoted(std::string_view text) {
  return "\"" + messageText(text) + "\"";
}

// The result points into `text`, so the string behind it must outlive it. A text of blanks alone
// comes back empty, which is how a column without a header is told.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "Title, Name, Film or Movie": how a message lists a field's names.
std::string knownNames(ImportField field) {
  const std::vector<std::string_view> names = namesOf(static_cast<std::size_t>(field));
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " or " : ", ";
    std::string name(names[i]);
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    list += name;
  }
  return list;
}

// The separator a header of one column holds, when it holds one.
const char* separatorIn(std::string_view name) {
  // The first found in this order is named, so "Title;Year, made" gives ';'. The bar is here
  // because the reader does not pick it by itself: a file separated by bars arrives as one column.
  if (name.find(';') != std::string_view::npos) return "';'";
  if (name.find('\t') != std::string_view::npos) return "tab";
  if (name.find(',') != std::string_view::npos) return "','";
  if (name.find('|') != std::string_view::npos) return "'|'";
  return nullptr;
}

}  // namespace

const char* fieldName(ImportField field) {
  return nameAt(static_cast<std::size_t>(field));
}

ColumnChoice parseColumnChoice(std::string_view option) {
  const auto fault = [&](const std::string& what) {
    return CliError("--column " + messageText(option) + ": " + what);
  };
  // The first = ends the field's name, so a header may hold one itself: "title=a=b" asks for the
  // column "a=b".
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos) throw fault("not FIELD=HEADER");
  const std::string_view name = option.substr(0, equals);
  std::size_t field = 0;
  while (field < kImportFieldCount && !sameIgnoringCase(name, nameAt(field))) ++field;
  if (field == kImportFieldCount) {
    throw fault("no field " + quoted(name) + " (" + fieldNames(true, ", ", " or ") + ")");
  }
  if (equals + 1 == option.size()) throw fault("no header after the =");
  return {static_cast<ImportField>(field), std::string(option.substr(equals + 1))};
}

// The order of the steps matters: chosen fields and then the others take their columns, what is
// left goes to ignored_, and only then are missing and conflicting fields looked for. take() sets
// at_ and `used` together, so no column feeds two fields.
ImportColumns::ImportColumns(const std::string& where, std::vector<std::string> names,
                             std::size_t count, const std::vector<ColumnChoice>& choices,
                             bool ownerGiven)
    : names_(std::move(names)) {
  const auto fault = [&](const std::string& what) { return CliError(where + ": " + what); };
  // The reader counts every field but keeps 64, so a header of 70 arrives with 70 as `count` and
  // 64 names; the other six could be neither matched nor listed.
  if (count > names_.size())
    throw fault("too many columns (at most " + std::to_string(CsvRow::kFieldsKept) + ")");
  // Tested before the search for fields, which would otherwise report a missing column when the
  // cause is the separator.
  if (names_.size() == 1) {
    if (const char* separator = separatorIn(names_[0])) {
      throw fault("one column " + quoted(names_[0]) + ": for columns separated by " + separator +
                  ", give --delimiter " + separator);
    }
  }

  std::array<const ColumnChoice*, kImportFieldCount> chosen{};
  for (const ColumnChoice& choice : choices) {
    const auto field = static_cast<std::size_t>(choice.field);
    if (chosen[field] != nullptr) {
      throw CliError("--column " + std::string(nameAt(field)) + " given twice");
    }
    chosen[field] = &choice;
  }
  // Needed before the first take(): at_ starts as zeros, which would read as every field having
  // the first column.
  at_.fill(kAbsent);
  std::vector<bool> used(names_.size(), false);
  // The chosen fields first, so that a choice takes its column before another field's name can.
  const auto take = [&](std::size_t field, std::string_view wanted) {
    // The loop goes on after a match so that a second column of the same name is refused, not
    // passed over: in "Year,Title,year" the year takes column 0, then column 2 matches and throws.
    for (std::size_t column = 0; column < names_.size(); ++column) {
      if (!sameIgnoringCase(trimmed(names_[column]), trimmed(wanted))) continue;
      if (at_[field] != kAbsent) throw fault("the column " + quoted(wanted) + " twice");
      if (used[column]) {
        // This search ends because a used column is in at_ for the field that took it. Two choices
        // of one header lead here.
        std::size_t other = 0;
        while (at_[other] != column) ++other;
        throw fault("the column " + quoted(names_[column]) + " for both " + nameAt(other) +
                    " and " + nameAt(field));
      }
      at_[field] = column;
      used[column] = true;
    }
  };
  for (std::size_t field = 0; field < kImportFieldCount; ++field) {
    if (!chosen[field]) continue;
    take(field, chosen[field]->header);
    if (at_[field] == kAbsent) {
      throw fault("no column " + quoted(chosen[field]->header) + " (for --column " + nameAt(field) +
                  "=" + messageText(chosen[field]->header) + ")");
    }
  }
  for (std::size_t field = 0; field < kImportFieldCount; ++field) {
    if (chosen[field]) continue;
    // A name whose column is already taken is passed over, not reported as claimed twice. With
    // "Name,Film,Year" and --column owner=Name, the title finds "name" used, goes on to "film" and
    // takes column 1. After the first name that fits, the rest are not tried, so in
    // "Title,Film,Year" Film is left out.
    for (const std::string_view name : namesOf(field)) {
      bool free = false;
      for (std::size_t column = 0; column < names_.size(); ++column) {
        free = free || (!used[column] && sameIgnoringCase(trimmed(names_[column]), name));
      }
      if (!free) continue;
      take(field, name);
      break;
    }
  }
  for (std::size_t column = 0; column < names_.size(); ++column) {
    if (used[column]) continue;
    ignored_.push_back(trimmed(names_[column]).empty()
                           ? "column " + std::to_string(column + 1) + " (no header)"
                           : quoted(names_[column]));
  }

  const auto need = [&](ImportField field, const std::string& hint) {
    if (!has(field)) {
      throw fault("no column for the " + std::string(fieldName(field)) + " (a header " +
                  knownNames(field) + "; " + hint + ")");
    }
  };
  const std::string choose = "--column FIELD=HEADER takes a column by another name";
  need(ImportField::title, choose);
  need(ImportField::year, choose);
  // has() comes first because header() indexes names_ with at(), and kAbsent is no valid index.
  if (has(ImportField::owner) && ownerGiven) {
    throw fault("a column " + quoted(header(ImportField::owner)) +
                " for the owner, and --owner: give one of them");
  }
  if (!ownerGiven) {
    need(ImportField::owner, "--owner TEXT gives every row the same owner, " + choose);
  }
  const ImportField parts[] = {ImportField::hours, ImportField::minutes, ImportField::seconds};
  for (const ImportField part : parts) {
    if (has(ImportField::length) && has(part)) {
      throw fault("a column " + quoted(header(ImportField::length)) + " for the length and " +
                  quoted(header(part)) + " for its " + fieldName(part) + ": give one of them");
    }
  }
  // Hours, minutes and seconds come together, or the length comes whole, or it is 0:00:00.
  if (has(ImportField::hours) || has(ImportField::minutes) || has(ImportField::seconds)) {
    for (const ImportField part : parts) need(part, "or a length column, " + choose);
  }
}

std::string ImportColumns::mapping() const {
  std::string taken;
  bool ownNames = ignored_.empty();
  for (std::size_t column = 0; column < names_.size(); ++column) {
    for (std::size_t field = 0; field < kImportFieldCount; ++field) {
      if (at_[field] != column) continue;
      ownNames = ownNames && sameIgnoringCase(trimmed(names_[column]), nameAt(field));
      taken += (taken.empty() ? "" : ", ") + quoted(names_[column]) + " -> " + nameAt(field);
    }
  }
  // The names decide, not how many columns there are: "Title,Year" with --owner also gives an
  // empty text. A whole length is reported even under its own name, since an export writes hours,
  // minutes and seconds instead.
  if (ownNames && !has(ImportField::length)) return {};
  std::string left;
  for (const std::string& name : ignored_) left += (left.empty() ? "" : ", ") + name;
  return "columns " + taken + (left.empty() ? "" : "; left out: " + left);
}
