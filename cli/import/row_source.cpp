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
  if (sheet_) {
    sheet_->read(each, progress);
  } else if (json_) {
    json_->read(each, progress);
  } else if (gcstar_) {
    readGcstarCollection(*gcstar_, each, progress);
  } else {
    csv_->read(each, progress);
  }
}
