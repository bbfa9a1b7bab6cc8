// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/import_columns.h"

#include <iterator>

#include "cli/import/column_names.h"
#include "cli/sheets/csv_reader.h"
#include "cli/terminal/ascii_case.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/terminal_text.h"
#include "storage/rules/record_fields.h"

namespace {

// The record's fields in its order, then the length whole, by the names
// storage/rules/record_fields.h gives them.
constexpr const char* nameAt(std::size_t field) {
  return field < kEntryFieldCount ? nameOf(kRecordFields[field]) : kLengthName;
}
static_assert(static_cast<std::size_t>(ImportField::length) == kEntryFieldCount &&
              static_cast<std::size_t>(ImportField::year) == 5 &&
              kRecordFields[5] == EntryField::year);

// The names a field is found by, its own first; the first one a header has wins.
std::vector<std::string_view> namesOf(std::size_t field) {
  std::vector<std::string_view> names{nameAt(field)};
  const std::vector<std::string_view>& others = otherNamesOf(static_cast<ImportField>(field));
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

std::string quoted(std::string_view text) {
  return "\"" + messageText(text) + "\"";
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The separator a header of one column holds, when it holds one.
const char* separatorIn(std::string_view name) {
  if (name.find(';') != std::string_view::npos) return "';'";
  if (name.find('\t') != std::string_view::npos) return "tab";
  if (name.find(',') != std::string_view::npos) return "','";
  if (name.find('|') != std::string_view::npos) return "'|'";
  return nullptr;
}

}  // namespace

// A header as the names of column_names.h are written: blanks around and runs of blanks (and '_')
// as one blank, letters in lower case (ASCII and Latin-1's capitals), a unit after it left off.
std::string headerKey(std::string_view name) {
  std::string key;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '_' || c == '\t') c = ' ';
    if (c == ' ' && (key.empty() || key.back() == ' ')) continue;
    if (c == '\xC3' && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      key += c;
      key += static_cast<char>(next >= 0x80 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
      ++i;
      continue;
    }
    key += asciiLower(c);
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  if (!key.empty() && (key.back() == ')' || key.back() == ']')) {
    const std::size_t open = key.find_last_of(key.back() == ')' ? '(' : '[');
    if (open != std::string::npos && open > 0) {
      const std::string_view unit =
          trimmed(std::string_view(key).substr(open + 1, key.size() - open - 2));
      if (isUnitName(unit)) {
        key.erase(open);
        while (!key.empty() && key.back() == ' ') key.pop_back();
      }
    }
  }
  return key;
}

namespace {

// A header as a shell takes it: in double quotes unless it is one plain word.
std::string shellWord(std::string_view header) {
  bool plain = !header.empty();
  for (const char c : header) {
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_');
  }
  if (plain) return std::string(header);
  std::string text = "\"";
  for (const char c : messageText(header)) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') text += '\\';
    text += c;
  }
  return text + '"';
}

// "--skip-column Notes": the option that left `header` out, as a shell takes it.
std::string skipOption(std::string_view header) {
  return "--skip-column " + shellWord(trimmed(header));
}

}  // namespace

// How a message gives --column for a header, ready for a shell: FIELD=HEADER.
std::string columnOption(std::string_view field, std::string_view header) {
  return "--column " + std::string(field) + "=" + shellWord(header);
}

const char* fieldName(ImportField field) {
  return nameAt(static_cast<std::size_t>(field));
}

ColumnChoice parseColumnChoice(std::string_view option) {
  const auto fault = [&](const std::string& what) {
    return CliError("--column " + messageText(option) + ": " + what);
  };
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

ImportColumns::ImportColumns(const std::string& where, std::vector<std::string> names,
                             std::size_t count, const std::vector<ColumnChoice>& choices,
                             bool ownerGiven, bool noLength,
                             const std::vector<std::string>& skipped)
    : names_(std::move(names)) {
  const auto fault = [&](const std::string& what) { return CliError(where + ": " + what); };
  if (count > names_.size())
    throw fault("too many columns (at most " + std::to_string(SheetRow::kFieldsKept) + ")");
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
  at_.fill(kAbsent);
  std::vector<std::string> keys;
  for (const std::string& name : names_) keys.push_back(headerKey(name));
  std::vector<bool> used(names_.size(), false);
  // The chosen fields first, so that a choice takes its column before another field's name can.
  // A choice names the header as it stands; a name found is compared as headerKey() makes it.
  const auto matches = [&](std::size_t column, std::string_view wanted, bool byKey) {
    return byKey ? keys[column] == wanted
                 : sameIgnoringCase(trimmed(names_[column]), trimmed(wanted));
  };
  // The columns left out on request, by their headers as a choice names them; no field takes
  // them.
  std::vector<bool> skip(names_.size(), false);
  for (const std::string& wanted : skipped) {
    bool found = false;
    for (std::size_t column = 0; column < names_.size(); ++column) {
      if (!matches(column, wanted, false)) continue;
      skip[column] = used[column] = found = true;
    }
    if (!found) throw fault("no column " + quoted(wanted) + " (for " + skipOption(wanted) + ")");
  }
  const auto take = [&](std::size_t field, std::string_view wanted, bool byKey) {
    for (std::size_t column = 0; column < names_.size(); ++column) {
      if (!matches(column, wanted, byKey)) continue;
      if (skip[column]) {
        if (byKey) continue;
        throw fault(columnOption(nameAt(field), wanted) + " and " + skipOption(names_[column]) +
                    ": give one of them");
      }
      if (at_[field] != kAbsent) throw fault("the column " + quoted(wanted) + " twice");
      if (used[column]) {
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
    take(field, chosen[field]->header, false);
    if (at_[field] == kAbsent) {
      throw fault("no column " + quoted(chosen[field]->header) + " (for " +
                  columnOption(nameAt(field), chosen[field]->header) + ")");
    }
  }
  for (std::size_t field = 0; field < kImportFieldCount; ++field) {
    if (chosen[field]) continue;
    for (const std::string_view name : namesOf(field)) {
      bool free = false;
      for (std::size_t column = 0; column < names_.size(); ++column) {
        free = free || (!used[column] && keys[column] == name);
      }
      if (!free) continue;
      take(field, name, true);
      break;
    }
  }
  // A film site's kind of title (a film, a series, an episode).
  for (std::size_t column = 0; column < names_.size() && kind_ == kAbsent; ++column) {
    if (!used[column] && keys[column] == "title type") {
      kind_ = column;
      used[column] = true;
    }
  }
  const ImportField parts[] = {ImportField::hours, ImportField::minutes, ImportField::seconds};
  const auto index = [](ImportField field) { return static_cast<std::size_t>(field); };
  // The column left out on request that would have given `field`, by its name or by looking
  // like it, or kAbsent.
  const auto skippedFor = [&](ImportField field) -> std::size_t {
    const std::vector<std::string_view> known = namesOf(index(field));
    for (std::size_t column = 0; column < names_.size(); ++column) {
      if (!skip[column]) continue;
      for (const std::string_view name : known) {
        if (keys[column] == name) return column;
      }
      for (const std::string_view part : lookAlikeOf(field)) {
        if ((" " + keys[column]).find(part) != std::string::npos) return column;
      }
    }
    return kAbsent;
  };
  // Minutes alone, found by their name, are the length in whole minutes; not when the hours or
  // the seconds beside them were left out on request, which would shorten every length.
  if (has(ImportField::minutes) && !has(ImportField::hours) && !has(ImportField::seconds) &&
      !has(ImportField::length) && !chosen[index(ImportField::minutes)] &&
      skippedFor(ImportField::hours) == kAbsent && skippedFor(ImportField::seconds) == kAbsent) {
    at_[index(ImportField::length)] = at_[index(ImportField::minutes)];
    at_[index(ImportField::minutes)] = kAbsent;
  }
  for (std::size_t column = 0; column < names_.size(); ++column) {
    if (skip[column]) skipped_.push_back(quoted(names_[column]));
    if (used[column]) continue;
    leftOut_.push_back(column);
    ignored_.push_back(trimmed(names_[column]).empty()
                           ? "column " + std::to_string(column + 1) + " (no header)"
                           : quoted(names_[column]));
  }

  if (has(ImportField::owner) && ownerGiven) {
    throw fault("a column " + quoted(header(ImportField::owner)) +
                " for the owner, and --owner: give one of them");
  }
  for (const ImportField part : parts) {
    if (has(ImportField::length) && has(part)) {
      throw fault("a column " + quoted(header(ImportField::length)) + " for the length and " +
                  quoted(header(part)) + " for its " + fieldName(part) + ": give one of them");
    }
  }
  if (noLength && (has(ImportField::length) || has(ImportField::hours) ||
                   has(ImportField::minutes) || has(ImportField::seconds))) {
    const ImportField found = has(ImportField::length)    ? ImportField::length
                              : has(ImportField::hours)   ? ImportField::hours
                              : has(ImportField::minutes) ? ImportField::minutes
                                                          : ImportField::seconds;
    throw fault("--no-length, and a column " + quoted(header(found)) + " for the " +
                fieldName(found) + ": give one of them");
  }

  // Every field without a column, in one message: the names that would have found it, or the
  // column left out that looks like it, with the option that takes it.
  std::vector<std::string> missing, how;
  const auto lookAlike = [&](ImportField field) -> std::size_t {
    for (const std::size_t column : leftOut_) {
      for (const std::string_view part : lookAlikeOf(field)) {
        if ((" " + keys[column]).find(part) != std::string::npos) return column;
      }
    }
    return kAbsent;
  };
  const auto need = [&](ImportField field, const std::string& otherwise) {
    if (has(field)) return;
    missing.push_back(std::string("the ") + fieldName(field));
    const std::size_t like = lookAlike(field);
    const std::size_t dropped = skippedFor(field);
    std::string text = std::string("the ") + fieldName(field) + ": ";
    if (dropped != kAbsent) {
      text += quoted(names_[dropped]) + " is left out by " + skipOption(names_[dropped]);
    } else if (like != kAbsent) {
      text += quoted(names_[like]) + " looks like it, " +
              columnOption(fieldName(field), trimmed(names_[like])) + " takes it";
    } else {
      text += "a header " + knownNames(field);
    }
    how.push_back(text + otherwise);
  };
  need(ImportField::title, "");
  if (!ownerGiven) need(ImportField::owner, ", or --owner TEXT gives every row the same owner");
  need(ImportField::year, "");
  // Hours, minutes and seconds come together, or the length comes whole, or it is 0:00:00.
  if (has(ImportField::hours) || has(ImportField::minutes) || has(ImportField::seconds)) {
    for (const ImportField part : parts) need(part, ", or a length column");
  } else if (!has(ImportField::length) && !noLength) {
    if (lookAlike(ImportField::length) != kAbsent || skippedFor(ImportField::length) != kAbsent) {
      need(ImportField::length, ", or --no-length stores 0:00:00 for every row");
    } else {
      noLengthColumn_ = true;
    }
  }
  if (!missing.empty()) {
    std::string fields;
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (i > 0) fields += i + 1 == missing.size() ? " and " : ", ";
      fields += missing[i];
    }
    std::string detail;
    for (const std::string& text : how) detail += text + "; ";
    throw fault("no column for " + fields + " (" + detail +
                "--column FIELD=HEADER takes a column by another name)");
  }
}

std::string ImportColumns::mapping() const {
  std::string taken;
  bool ownNames = ignored_.empty() && skipped_.empty() && kind_ == kAbsent;
  for (std::size_t column = 0; column < names_.size(); ++column) {
    for (std::size_t field = 0; field < kImportFieldCount; ++field) {
      if (at_[field] != column) continue;
      ownNames = ownNames && sameIgnoringCase(trimmed(names_[column]), nameAt(field));
      taken += (taken.empty() ? "" : ", ") + quoted(names_[column]) + " -> " + nameAt(field);
    }
    if (column == kind_) taken += (taken.empty() ? "" : ", ") + quoted(names_[column]) + " -> kind";
  }
  if (ownNames && !has(ImportField::length)) return {};
  std::string left;
  for (const std::string& name : ignored_) left += (left.empty() ? "" : ", ") + name;
  std::string asked;
  for (const std::string& name : skipped_) asked += (asked.empty() ? "" : ", ") + name;
  return "columns " + taken + (left.empty() ? "" : "; left out: " + left) +
         (asked.empty() ? "" : "; left out on request: " + asked);
}
