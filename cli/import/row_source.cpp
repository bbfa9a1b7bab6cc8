// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/row_source.h"

#include <memory>

#include "cli/terminal/cli_error.h"

RowSource::RowSource(const std::string& name, const ImportOptions& options, StopToken stop) {
  if (const std::optional<std::string> list = filmDiaryList(name)) {
    if (options.sheet) throw CliError("--sheet: " + name + " is a film diary's export");
    member_ = *list;
    auto bytes = std::make_shared<ZipMemberBytes>(name, *list);
    csv_.emplace(
        name, [bytes](char* buffer, std::size_t size) { return bytes->read(buffer, size); },
        bytes->size());
    csv_->setDelimiter(options.delimiter);
    csv_->setEncoding(options.encoding);
  } else if (isWorkbook(name)) {
    sheet_.emplace(name, options.sheet);
  } else if (options.sheet) {
    throw CliError("--sheet: " + name + " is a CSV, not a workbook");
  } else if (!options.delimiter && isJsonArray(name)) {
    json_.emplace(name);
  } else if (!options.delimiter && isGcstarCollection(name)) {
    gcstar_ = name;
  } else {
    csv_.emplace(name, stop);
    csv_->setDelimiter(options.delimiter);
    csv_->setEncoding(options.encoding);
  }
}

void RowSource::read(const std::function<void(const SheetRow&)>& each,
                     const std::function<void(std::uint64_t)>& progress) {
  readWhile(
      [&](const SheetRow& row) {
        each(row);
        return true;
      },
      progress);
}

namespace {

// Ends the reading of a reader that hands on every row of its file (a sheet, a JSON array, a
// GCstar collection), when `each` asks for no more: thrown by the row handed to it, caught in
// readWhile() itself. It carries nothing: whatever made `each` stop is the caller's own.
struct NoMoreRows {};

}  // namespace

void RowSource::readWhile(const std::function<bool(const SheetRow&)>& each,
                          const std::function<void(std::uint64_t)>& progress) {
  if (csv_) {
    csv_->read(each, progress);
    return;
  }
  const std::function<void(const SheetRow&)> every = [&](const SheetRow& row) {
    if (!each(row)) throw NoMoreRows{};
  };
  try {
    if (sheet_) {
      sheet_->read(every, progress);
    } else if (json_) {
      json_->read(every, progress);
    } else {
      readGcstarCollection(*gcstar_, every, progress);
    }
  } catch (const NoMoreRows&) {
  }
}
