// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_columns.h"

#include <iterator>

#include "cli/ascii_case.h"
#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/export_formats.h"
#include "cli/terminal_text.h"

namespace {

constexpr const char* kFieldNames[kImportFieldCount] = {"title",   "owner", "hours", "minutes",
                                                        "seconds", "year",  "length"};

std::string quoted(std::string_view text) {
  return "\"" + messageText(text) + "\"";
}

std::string exportColumns() {
  std::string list;
  for (const char* column : kColumns) list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

// The separator a header of one column holds, when it holds one other than `,`.
const char* separatorIn(std::string_view name) {
  if (name.find(';') != std::string_view::npos) return "';'";
  if (name.find('\t') != std::string_view::npos) return "tab";
  if (name.find(',') != std::string_view::npos) return "','";
  return nullptr;
}

}  // namespace

const char* fieldName(ImportField field) {
  return kFieldNames[static_cast<std::size_t>(field)];
}

ColumnChoice parseColumnChoice(std::string_view option) {
  const auto fault = [&](const std::string& what) {
    return CliError("--column " + messageText(option) + ": " + what);
  };
  const std::size_t equals = option.find('=');
  if (equals == std::string_view::npos) throw fault("not FIELD=HEADER");
  const std::string_view name = option.substr(0, equals);
  std::size_t field = 0;
  while (field < kImportFieldCount && !sameIgnoringCase(name, kFieldNames[field])) ++field;
  if (field == kImportFieldCount) {
    throw fault("no field " + quoted(name) +
                " (title, owner, hours, minutes, seconds, year or length)");
  }
  if (equals + 1 == option.size()) throw fault("no header after the =");
  return {static_cast<ImportField>(field), std::string(option.substr(equals + 1))};
}

ImportColumns::ImportColumns(const std::string& csvName, std::size_t line,
                             std::vector<std::string> names, std::size_t count,
                             const std::vector<ColumnChoice>& choices, bool ownerGiven)
    : names_(std::move(names)) {
  static_assert(std::size(kColumns) + 1 == kImportFieldCount, "an export's columns, and length");
  const auto fault = [&](const std::string& what) {
    return CliError(csvName + ": line " + std::to_string(line) + ": " + what);
  };
  const std::string exportHint = " (the header names the columns " + exportColumns() +
                                 "; --column FIELD=HEADER takes a column by another name)";
  if (count > names_.size())
    throw fault("too many columns (at most " + std::to_string(CsvRow::kFieldsKept) + ")");
  if (names_.size() == 1) {
    if (const char* separator = separatorIn(names_[0])) {
      throw fault("one column " + quoted(names_[0]) + ": for columns separated by " + separator +
                  ", give --delimiter " + separator);
    }
  }

  // The header each field is looked for under: its choice, else its own name.
  std::array<const ColumnChoice*, kImportFieldCount> chosen{};
  for (const ColumnChoice& choice : choices) {
    const auto field = static_cast<std::size_t>(choice.field);
    if (chosen[field] != nullptr) {
      throw CliError("--column " + std::string(kFieldNames[field]) + " given twice");
    }
    chosen[field] = &choice;
  }
  at_.fill(kAbsent);
  std::vector<bool> used(names_.size(), false);
  for (std::size_t field = 0; field < kImportFieldCount; ++field) {
    const std::string_view wanted = chosen[field] ? std::string_view(chosen[field]->header)
                                                  : std::string_view(kFieldNames[field]);
    for (std::size_t column = 0; column < names_.size(); ++column) {
      if (!sameIgnoringCase(names_[column], wanted)) continue;
      if (at_[field] != kAbsent) throw fault("the column " + quoted(wanted) + " twice");
      if (used[column]) {
        std::size_t other = 0;
        while (at_[other] != column) ++other;
        throw fault("the column " + quoted(names_[column]) + " for both " + kFieldNames[other] +
                    " and " + kFieldNames[field]);
      }
      at_[field] = column;
      used[column] = true;
    }
    if (chosen[field] && at_[field] == kAbsent) {
      throw fault("no column " + quoted(wanted) + " (for --column " + kFieldNames[field] + "=" +
                  messageText(wanted) + ")");
    }
  }

  for (std::size_t column = 0; column < names_.size(); ++column) {
    if (used[column]) continue;
    if (choices.empty()) throw fault("an unknown column " + quoted(names_[column]) + exportHint);
    ignored_.push_back(names_[column]);
  }

  const auto need = [&](ImportField field, const std::string& hint) {
    if (!has(field)) {
      throw fault("no column " + quoted(fieldName(field)) + hint);
    }
  };
  need(ImportField::title, exportHint);
  need(ImportField::year, exportHint);
  if (has(ImportField::owner) && ownerGiven) {
    throw fault("a column " + quoted(header(ImportField::owner)) +
                " for the owner, and --owner: give one of them");
  }
  if (!ownerGiven) need(ImportField::owner, " (--owner TEXT gives every row the same owner)");
  const ImportField parts[] = {ImportField::hours, ImportField::minutes, ImportField::seconds};
  for (const ImportField part : parts) {
    if (has(ImportField::length) && has(part)) {
      throw fault("a column " + quoted(header(ImportField::length)) + " for the length and " +
                  quoted(header(part)) + " for its " + fieldName(part) + ": give one of them");
    }
  }
  // Hours, minutes and seconds come together, or the length comes whole, or it is 0:00:00.
  if (has(ImportField::hours) || has(ImportField::minutes) || has(ImportField::seconds)) {
    for (const ImportField part : parts) need(part, exportHint);
  }
}
