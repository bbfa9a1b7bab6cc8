// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/record_changes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "cli/cli_error.h"
#include "cli/stop_signals.h"
#include "cli/terminal_text.h"
#include "storage/display_text.h"
#include "storage/entry_change_notes.h"
#include "storage/entry_rules.h"
#include "storage/length_text.h"
#include "storage/record_file_rewrite.h"
#include "storage/record_text.h"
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
    // A stop that cut the wait for the lock short is reported as the stop it is.
    throwIfStopRequested();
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
    // A stop heard before the new file was in place is the stop it is, the file unchanged.
    if (!rewrite.replaced()) throwIfStopRequested();
    throw CliError(file + ": " + e.what());
  }
}

void readRecord(const std::string& file, const RecordFileRewrite& rewrite, std::uint64_t index,
                Selection& record) {
  try {
    rewrite.read(index, &record);
  } catch (const RecordFileRewriteError& e) {
    throw CliError(file + ": " + e.what());
  }
}

// The fields of an edit in the entry rules' order, each with the option it came from.
struct FieldText {
  EntryField field;
  std::string option;  // how a message names it: "--title", "--length, minutes"
  std::string text;
};

std::vector<FieldText> fieldTexts(const EditFields& fields) {
  std::vector<FieldText> texts;
  if (fields.title) texts.push_back({EntryField::title, "--title", *fields.title});
  if (fields.owner) texts.push_back({EntryField::owner, "--owner", *fields.owner});
  if (fields.year) texts.push_back({EntryField::year, "--year", *fields.year});
  if (fields.length) {
    // By the one grammar of a length, as import reads one; each part then goes through its own
    // field's rule, which makes a part above its range 0.
    const std::optional<LengthParts> length = parseLength(*fields.length);
    if (!length) {
      throw CliError("--length: '" + messageText(*fields.length) + "' is not a length (" +
                     kLengthForms + ")");
    }
    const std::pair<EntryField, std::int32_t> parts[] = {{EntryField::hours, length->hours},
                                                         {EntryField::minutes, length->minutes},
                                                         {EntryField::seconds, length->seconds}};
    for (const auto& [field, value] : parts) {
      std::string digits;
      appendInt(digits, value);
      texts.push_back({field, std::string("--length, ") + nameOf(field), digits});
    }
  }
  if (texts.empty()) throw CliError("nothing to change: give --title, --owner, --length or --year");
  return texts;
}

// Applies the fields to `record` by the entry rules; the first one they refuse throws.
EntryChanges applyTo(Selection& record, const std::vector<FieldText>& texts) {
  EntryChanges changes;
  for (const FieldText& text : texts) {
    const bool isText = text.field == EntryField::title || text.field == EntryField::owner;
    if (isText && !isUtf8(text.text)) throw CliError(text.option + ": not UTF-8");
    const FieldResult result = applyFieldRule(record, text.field, text.text);
    if (result.error) throw CliError(text.option + ": " + result.error->message);
    for (std::size_t i = 0; i < kEntryFieldCount; ++i) {
      changes.changed[i] = changes.changed[i] || result.changes.changed[i];
    }
  }
  return changes;
}

// What the rules stored otherwise than typed, for the user to know.
std::string changesText(const EntryChanges& changes) {
  std::string notes;
  for (const std::string& note : entryChangeNotes(changes)) {
    notes += (notes.empty() ? " (" : ", ") + note;
  }
  return notes.empty() ? notes : notes + ")";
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
    throwIfStopRequested();
    return !std::binary_search(numbers.begin(), numbers.end(), index + 1);
  });
  return recordsText(numbers.size()) + " deleted from " + file + "; " +
         recordsText(rewrite.recordCount() - numbers.size()) + " left, the old file kept as " +
         rewrite.backupName() + "\n";
}

std::string editRecord(const std::string& file, const std::string& numberText,
                       const EditFields& fields) {
  const std::uint64_t number = recordNumber(numberText);
  const std::vector<FieldText> texts = fieldTexts(fields);
  // Refused before the file is touched.
  Selection scratch;
  applyTo(scratch, texts);
  RecordFileRewrite rewrite = openForChange(file);
  checkThere(file, rewrite, {number});
  Selection record;
  readRecord(file, rewrite, number - 1, record);
  const EntryChanges changes = applyTo(record, texts);
  replaceRecords(file, rewrite, [&](std::uint64_t index, void* bytes) {
    throwIfStopRequested();
    if (index == number - 1) std::memcpy(bytes, &record, sizeof record);
    return true;
  });
  return "record " + std::to_string(number) + " of " + file + " changed" + changesText(changes) +
         "; the old file kept as " + rewrite.backupName() + "\n";
}
