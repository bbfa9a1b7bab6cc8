// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/record_changes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>

#include "cli/cli_error.h"
#include "cli/terminal_text.h"
#include "storage/record_file_rewrite.h"
#include "storage/selection.h"

namespace {

// Decimal digits and nothing else, from 1.
std::uint64_t recordNumber(const std::string& text) {
  std::uint64_t number = 0;
  const char* const end = text.data() + text.size();
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || std::from_chars(text.data(), end, number).ptr != end || number == 0) {
    throw CliError("'" + messageText(text) + "' is not a record number (1 is the first record)");
  }
  return number;
}

std::string recordsText(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

RecordFileRewrite openForChange(const std::string& file) {
  try {
    return RecordFileRewrite(file.c_str(), sizeof(Selection));
  } catch (const RecordFileRewriteError& e) {
    throw CliError(file + ": " + e.what());
  }
}

// Counted under the lock: the file may have grown since the user last listed it.
void checkThere(const std::string& file, const RecordFileRewrite& rewrite,
                const std::vector<std::uint64_t>& numbers) {
  for (const std::uint64_t number : numbers) {
    if (number > rewrite.recordCount()) {
      throw CliError(file + ": there is no record " + std::to_string(number) + " (the file holds " +
                     recordsText(rewrite.recordCount()) + ")");
    }
  }
}

void replaceRecords(const std::string& file, RecordFileRewrite& rewrite,
                    const std::function<bool(std::uint64_t, void*)>& keep) {
  try {
    rewrite.replace(keep);
  } catch (const RecordFileRewriteError& e) {
    throw CliError(file + ": " + e.what());
  }
}

}  // namespace

std::string deleteRecords(const std::string& file, const std::vector<std::string>& texts) {
  std::vector<std::uint64_t> numbers;
  for (const std::string& text : texts) numbers.push_back(recordNumber(text));
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  RecordFileRewrite rewrite = openForChange(file);
  checkThere(file, rewrite, numbers);
  replaceRecords(file, rewrite, [&](std::uint64_t index, void*) {
    return !std::binary_search(numbers.begin(), numbers.end(), index + 1);
  });
  return recordsText(numbers.size()) + " deleted from " + file + "; " +
         recordsText(rewrite.recordCount() - numbers.size()) + " left, the old file kept as " +
         rewrite.backupName() + "\n";
}
