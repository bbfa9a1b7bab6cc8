// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/import_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/import/import_rows.h"
#include "cli/import/row_source.h"
#include "cli/sheets/csv_reader.h"
#include "cli/sheets/json_rows.h"
#include "cli/sheets/sheet_reader.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/progress.h"
#include "cli/terminal/stop_requested.h"
#include "cli/terminal/swapped_names.h"
#include "cli/terminal/terminal_text.h"
#include "storage/file/batch_append.h"
#include "storage/file/file_identity.h"
#include "storage/file/record_reader.h"
#include "storage/record/selection.h"
#include "storage/rules/count_text.h"
#include "storage/rules/entry_rules.h"
#include "storage/rules/record_fields.h"

namespace {

const char* delimiterName(char delimiter) {
  return delimiter == ';' ? "';'" : delimiter == '\t' ? "tab" : delimiter == ',' ? "','" : nullptr;
}

// The videos the record file holds already, for second copies to be found: opened as the import
// begins and read from that open file once the rows are read, so that a change another writer
// makes meanwhile (a new file in its place, records added) is not seen. A file that cannot be read
// so is left to the writer to refuse.
class VideosThere {
 public:
  explicit VideosThere(const std::string& recordName) {
    struct stat status;
    if (::stat(recordName.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    if (FileResult<RecordReader> opened = RecordReader::open(recordName)) {
      records_.emplace(std::move(*opened));
    }
  }

  // How many records the file held when it was opened; 0 when it could not be read.
  std::uint64_t count() const { return records_ ? records_->recordCount() : 0; }

  // Each video, in order: all of them the first time, as many as then each time after. Never
  // fails: a record that cannot be read ends the videos.
  FileResult<void> read(const std::function<void(const Selection&)>& each) {
    if (!records_) return {};
    const std::uint64_t most = read_.value_or(UINT64_MAX);
    std::uint64_t count = 0;
    if (records_->rewind()) {
      for (; count < most; ++count) {
        const FileResult<const Selection*> record = records_->next();
        if (!record || *record == nullptr) break;
        each(**record);
      }
    }
    if (!read_) read_ = count;
    return {};
  }

 private:
  std::optional<RecordReader> records_;
  std::optional<std::uint64_t> read_;
};

// About how many videos the record file and the rows to import hold together: the file's
// records, and a row for each 32 bytes of the input (a million when its size is unknown).
std::uint64_t expectedVideos(std::uint64_t there, std::uint64_t inputSize) {
  return there + (inputSize == 0 ? 1'000'000 : inputSize / 32);
}

// The records a dry run would store past the first ImportOptions::recordsKeptMost, in a scratch
// file that goes with the process, so that a dry run's memory stays small whatever the input.
class DryRunSpill {
 public:
  DryRunSpill() = default;
  DryRunSpill(const DryRunSpill&) = delete;
  DryRunSpill& operator=(const DryRunSpill&) = delete;
  ~DryRunSpill() {
    if (file_ != nullptr) std::fclose(file_);
  }

  void add(const Selection& record, const std::string& source) {
    if (file_ == nullptr) file_ = std::tmpfile();
    if (file_ == nullptr || std::fwrite(&record, sizeof record, 1, file_) != 1) {
      throw CliError(source + ": no room for the rows looked at (" + std::strerror(errno) + ")");
    }
  }
  void replay(const std::function<void(const Selection&)>& each, const std::string& source) {
    if (file_ == nullptr) return;
    std::rewind(file_);
    Selection record;
    while (std::fread(&record, sizeof record, 1, file_) == 1) each(record);
    if (std::ferror(file_) != 0) {
      throw CliError(source + ": the rows looked at cannot be read back (" + std::strerror(errno) +
                     ")");
    }
    std::fseek(file_, 0, SEEK_END);
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace

FileResult<ImportResult> importFile(const std::string& csvName, const std::string& recordName,
                                    const ImportOptions& options, const ImportNote& note,
                                    StopToken stop) {
  if (options.owner) {
    if (options.owner->empty()) throw CliError("--owner: empty (every field must be filled in)");
    requireUtf8("--owner", *options.owner);
  }
  refuseSwappedImport(csvName, recordName);
  RowSource source(csvName, options, stop);
  // One file cannot be both the rows read and the records they go to: refused before a row is
  // read.
  if (sameFile(csvName.c_str(), recordName.c_str())) {
    throw CliError(recordName + ": the same file as the CSV; nothing was stored");
  }
  Progress progress("importing", source.size());
  // A note has a line of its own, never the end of the progress line.
  const ImportNote say = [&](const std::string& text) {
    if (!note) return;
    progress.clear();
    note(text);
  };
  if (!source.member().empty()) {
    say(csvName + ": a film diary's export: its " + source.member() +
        ", the films watched, is the collection (its diary and ratings name them again)");
  }
  VideosThere there(recordName);
  ImportRows rows(csvName, source.rowWord(), options, say,
                  expectedVideos(there.count(), source.size()));
  ImportResult result;
  DryRunSpill spill;

  // Opened once the header is known to be good, so that a wrong file touches no record file.
  std::optional<BatchAppend> batch;
  bool created = false;
  // A failure of the record file, which ends the reading at once.
  std::optional<FileFailure> failed;
  // What follows the reading, each step on the record file given as the failure it ends in.
  const auto finish = [&]() -> FileResult<void> {
    if (!rows.hadHeader())
      throw CliError(csvName + ": no header row (" + fieldNames(false, ", ", ", ") + ")");
    const FileResult<std::vector<std::uint64_t>> leftOut = rows.finish(
        recordName, [&](const ImportRows::Each& each) { return there.read(each); },
        [&](const ImportRows::Each& each) -> FileResult<void> {
          if (options.dryRun) {
            for (const Selection& record : result.records) each(record);
            spill.replay(each, csvName);
            return {};
          }
          if (!batch) return {};
          Selection record;  // made once: each record is copied over it
          return batch->readBack([&](const void* bytes) {
            std::memcpy(&record, bytes, sizeof record);
            each(record);
          });
        });
    if (!leftOut) return leftOut.failure();
    if (rows.badRows() > 0 && !options.skipBadRows) {
      throw CliError(csvName + ": " + countText(rows.badRows(), "bad row", "bad rows") +
                     "; nothing " + (options.dryRun ? "would be" : "was") +
                     " stored (--skip-bad-rows stores the good ones)");
    }
    if (options.dryRun) {
      std::size_t kept = 0;
      auto next = leftOut->begin();
      for (std::size_t at = 0; at < result.records.size(); ++at) {
        if (next != leftOut->end() && *next == at) {
          ++next;
        } else {
          result.records[kept++] = result.records[at];
        }
      }
      result.records.resize(kept);
    } else if (batch) {
      if (FileResult<void> left = batch->leaveOut(*leftOut); !left) return left;
    }
    throwIfStopped(stop);
    return batch ? batch->commit() : FileResult<void>();
  };
  // A stop signal is taken between buffers (and by the reader while it waits for a pipe, and by
  // the commit until its new file is in place), and undone like any failure: the batch leaves
  // the file as it was, and a file the import created goes.
  const auto undo = [&] {
    batch.reset();
    if (created) removeIfEmpty(recordName.c_str());
  };
  try {
    source.readWhile(
        [&](const SheetRow& row) {
          if (!rows.hadHeader()) {
            if (const char* name = delimiterName(source.delimiter());
                !options.delimiter && source.delimiter() != ',' && name != nullptr) {
              say(csvName + ": columns separated by " + name);
            }
            if (const char* utf16 = source.utf16Found(); utf16 != nullptr && !options.encoding) {
              say(csvName + ": read as " + utf16 + " (as its first bytes say)");
            }
            rows.take(row);
            if (!options.dryRun) {
              created = hasNoEntry(recordName.c_str());
              FileResult<BatchAppend> opened =
                  BatchAppend::open(recordName.c_str(), sizeof(Selection), stop);
              if (!opened) {
                failed = opened.failure();
                return false;
              }
              batch.emplace(std::move(*opened));
            }
            return true;
          }
          const Selection* record = rows.take(row);
          // Kept even after a bad row, when nothing will be stored, for the second copies among
          // them to be found all the same.
          if (record == nullptr) return true;
          if (options.dryRun) {
            if (result.records.size() < options.recordsKeptMost) {
              result.records.push_back(*record);
            } else {
              spill.add(*record, csvName);
            }
          } else if (FileResult<void> added = batch->add(record); !added) {
            failed = added.failure();
            return false;
          }
          return true;
        },
        [&](std::uint64_t done) {
          throwIfStopped(stop);
          progress.update(done);
        });
    if (!failed) {
      if (FileResult<void> finished = finish(); !finished) failed = finished.failure();
    }
  } catch (...) {
    undo();
    throw;
  }
  if (failed && failed->changeMade) {
    // The rows are stored; only a step after that failed. The message says both.
    std::string reason = failed->reason;
    const std::string made = "the change is made, ";
    if (reason.starts_with(made)) reason.erase(0, made.size());
    failed->reason =
        countText(batch ? batch->recordCount() : 0, "record", "records") + " stored, " + reason;
    return *failed;
  }
  if (failed) {
    undo();
    // A stop that cut the wait for the lock short is reported as the stop it is.
    throwIfStopped(stop);
    return *failed;
  }
  result.stored = rows.taken();
  if (options.dryRun) result.notShown = result.stored - result.records.size();
  result.badRows = rows.badRows();
  result.duplicates = rows.duplicates();
  return result;
}
