// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/record_changes.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "cli/commands/damage_notes.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/stop_requested.h"
#include "cli/terminal/terminal_text.h"
#include "storage/file/record_file_recognition.h"
#include "storage/file/record_file_rewrite.h"
#include "storage/file/record_repair.h"
#include "storage/record/selection.h"
#include "storage/rules/count_text.h"
#include "storage/rules/entry_change_notes.h"
#include "storage/rules/entry_rules.h"
#include "storage/rules/length_text.h"
#include "storage/rules/record_text.h"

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

// A number, or a range of them: "2-4", or "7-" for 7 to the last record. `last` is 0 for the
// last record, which is known only under the lock.
struct NumberRange {
  std::uint64_t first, last;
};

NumberRange numberRange(const std::string& text) {
  const std::string::size_type dash = text.find('-');
  if (dash == std::string::npos || dash == 0) {
    const std::uint64_t number = recordNumber(text);
    return {number, number};
  }
  try {
    const std::uint64_t first = recordNumber(text.substr(0, dash));
    const std::string rest = text.substr(dash + 1);
    const std::uint64_t last = rest.empty() ? 0 : recordNumber(rest);
    if (last != 0 && last < first) throw CliError("");
    return {first, last};
  } catch (const CliError&) {
    throw CliError("'" + messageText(text) +
                   "' is not a range of record numbers (2-4 is 2, 3 and 4; 7- is 7 to the last)");
  }
}

// "record 2: BRAZIL", the title as list shows it.
std::string recordLine(std::uint64_t number, const Selection& record) {
  return "record " + std::to_string(number) + ": " + terminalText(record.titleText());
}

RecordFileRewrite openForChange(const std::string& file, StopToken stop) {
  return checked(
      RecordFileRewrite::open(file.c_str(), sizeof(Selection), record_file_io::kLockWait, stop),
      stop);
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

// Puts in place the file of the records `keep` keeps (changed there in place as it likes), a
// stop asked of `stop` heard before each record. Empty once the change is made; what failed
// after it (the backup's name, the folder's sync) when only that did, for the report to be
// shown all the same. Throws StopRequested for a stop heard before the change, CliError for
// any other failure before it.
std::optional<FileFailure> replaceRecords(const std::string& file, RecordFileRewrite& rewrite,
                                          StopToken stop,
                                          const std::function<bool(std::uint64_t, void*)>& keep,
                                          bool keepCollection = false) {
  const RecordFileRewrite::KeepRecord heard = [&](std::uint64_t index,
                                                  void* bytes) -> RecordFileRewrite::RecordKept {
    if (stop.stopRequested())
      return failedCall(file, FileStep::write, "writing the new file", EINTR);
    return keep(index, bytes);
  };
  const FileResult<void> replaced =
      keepCollection ? rewrite.replaceKeepingCollection(heard) : rewrite.replace(heard);
  if (!replaced) {
    // A stop heard before the new file was in place is the stop it is, the file unchanged.
    if (!rewrite.replaced()) throwIfStopped(stop);
    if (replaced.failure().step == FileStep::leavesNoCollection) {
      const std::string& file = replaced.failure().name;
      throw CliError(file +
                     ": the records left would be mostly damaged ones, which no command "
                     "could tell from another program's file; nothing was changed (`" +
                     repairCommand(file) + "` first)");
    }
    if (!replaced.failure().changeMade) throw fileError(replaced.failure());
    return replaced.failure();
  }
  return std::nullopt;
}

// The report, or, when a step after the change failed, the report and that failure thrown.
std::string reported(std::string report, const std::optional<FileFailure>& unfinished) {
  if (unfinished) throw ChangeNotFinished(unfinished->text(), std::move(report));
  return report;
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
    for (const EntryField part : kLengthParts) {
      std::string digits;
      appendInt(digits, partOf(*length, part));
      texts.push_back({part, std::string("--length, ") + nameOf(part), digits});
    }
  }
  if (texts.empty()) throw CliError("nothing to change: give --title, --owner, --length or --year");
  return texts;
}

// Applies the fields to `record` by the entry rules; the first one they refuse throws.
EntryChanges applyTo(Selection& record, const std::vector<FieldText>& texts) {
  EntryChanges changes;
  for (const FieldText& text : texts) {
    if (isTextField(text.field)) requireUtf8(text.option, text.text);
    const FieldResult result = applyFieldRule(record, text.field, text.text);
    if (result.error) throw CliError(text.option + ": " + result.error->message);
    changes.merge(result.changes);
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

std::string deleteRecords(const std::string& file, const std::vector<std::string>& texts,
                          StopToken stop) {
  std::vector<NumberRange> ranges;
  for (const std::string& text : texts) ranges.push_back(numberRange(text));
  RecordFileRewrite rewrite = openForChange(file, stop);
  // Counted under the lock, the ranges to the last record end there; then they are sorted and
  // merged, so that a record named twice is removed once.
  std::vector<std::uint64_t> ends;
  for (NumberRange& range : ranges) {
    if (range.last == 0) range.last = std::max(range.first, rewrite.recordCount());
    ends.push_back(range.first);
    ends.push_back(range.last);
  }
  checkThere(file, rewrite, ends);
  std::sort(ranges.begin(), ranges.end(),
            [](const NumberRange& a, const NumberRange& b) { return a.first < b.first; });
  std::vector<NumberRange> merged;
  for (const NumberRange& range : ranges) {
    if (!merged.empty() && range.first <= merged.back().last + 1) {
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  std::uint64_t removed = 0;
  for (const NumberRange& range : merged) removed += range.last - range.first + 1;
  std::string lines;
  // The records left must still make a collection, or no command could open the file again.
  const std::optional<FileFailure> unfinished = replaceRecords(
      file, rewrite, stop,
      [&](std::uint64_t index, void* bytes) {
        const std::uint64_t number = index + 1;
        const auto after = std::upper_bound(
            merged.begin(), merged.end(), number,
            [](std::uint64_t n, const NumberRange& range) { return n < range.first; });
        Selection record;
        std::memcpy(&record, bytes, sizeof record);
        const bool keep = after == merged.begin() || number > std::prev(after)->last;
        if (keep) return true;
        lines += "deleted " + recordLine(number, record) + "\n";
        return false;
      },
      /*keepCollection=*/true);
  return reported(lines + recordsText(removed) + " deleted from " + file + "; " +
                      recordsText(rewrite.recordCount() - removed) + " left" +
                      (unfinished ? "" : ", the old file kept as " + rewrite.backupName()) + "\n",
                  unfinished);
}

std::string editRecord(const std::string& file, const std::string& numberText,
                       const EditFields& fields, StopToken stop) {
  const std::uint64_t number = recordNumber(numberText);
  const std::vector<FieldText> texts = fieldTexts(fields);
  // Refused before the file is touched.
  Selection scratch;
  applyTo(scratch, texts);
  RecordFileRewrite rewrite = openForChange(file, stop);
  checkThere(file, rewrite, {number});
  Selection record;
  checked(rewrite.read(number - 1, &record));
  const Selection before = record;
  const EntryChanges changes = applyTo(record, texts);
  const std::optional<FileFailure> unfinished =
      replaceRecords(file, rewrite, stop, [&](std::uint64_t index, void* bytes) {
        if (index == number - 1) std::memcpy(bytes, &record, sizeof record);
        return true;
      });
  std::string line = "changed " + recordLine(number, before);
  if (record.titleText() != before.titleText()) {
    line += ", now " + terminalText(record.titleText());
  }
  return reported(line + "\nrecord " + std::to_string(number) + " of " + file + " changed" +
                      changesText(changes) +
                      (unfinished ? "" : "; the old file kept as " + rewrite.backupName()) + "\n",
                  unfinished);
}

std::string repairRecords(const std::string& file, StopToken stop) {
  const RepairDone done = checked(repairRecordFile(file, stop), stop);
  if (done.records.empty()) {
    return file + ": no damaged record, nothing to repair; the file is as it was\n";
  }
  std::string lines;
  for (const RepairedRecord& record : done.records) {
    for (const RepairedField& field : record.fields) {
      const std::string what = "repaired record " + std::to_string(record.number) + ": the " +
                               nameOf(field.field) + " \"" + terminalText(field.before) + "\"";
      lines += field.before == field.after
                   ? what + " kept, the end of its block made zero bytes\n"
                   : what + " is now \"" + terminalText(field.after) + "\"\n";
    }
  }
  return reported(lines + recordsText(done.records.size()) + " repaired in " + file +
                      (done.unfinished ? "" : "; the old file kept as " + done.backup) + "\n",
                  done.unfinished);
}
