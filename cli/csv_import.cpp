// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/csv_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/cli_error.h"
#include "cli/csv_reader.h"
#include "cli/export_formats.h"
#include "cli/import_columns.h"
#include "cli/progress.h"
#include "cli/row_texts.h"
#include "cli/stop_signals.h"
#include "cli/terminal_text.h"
#include "storage/batch_append.h"
#include "storage/display_text.h"
#include "storage/entry_rules.h"
#include "storage/record_file_io.h"
#include "storage/selection.h"

namespace {

std::string columnList() {
  std::string list;
  for (const char* column : kColumns) list += (list.empty() ? "" : ", ") + std::string(column);
  return list;
}

// The same file under two names (the same name, a hard link, /dev/stdin redirected from it).
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// No entry at all: not even a symbolic link, whose target the import would create.
bool missing(const std::string& name) {
  struct stat status;
  return ::lstat(name.c_str(), &status) != 0 && errno == ENOENT;
}

// Takes away the file a failed import created, once it is cut back to nothing; a file another
// writer is using or has written to meanwhile stays.
void removeIfEmpty(const std::string& name) {
  namespace io = record_file_io;
  const int fd = io::openRegular(name.c_str(), O_WRONLY);
  if (fd < 0) return;
  {
    const io::WriteLock lock(fd, std::chrono::milliseconds(0));
    struct stat opened, named;
    if (lock.held() && ::fstat(fd, &opened) == 0 && opened.st_size == 0 &&
        ::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
      ::unlink(name.c_str());
    }
  }
  ::close(fd);
}

// The header's names as UTF-8, in the CSV's character set.
std::vector<std::string> headerNames(const std::string& csvName, const CsvRow& header,
                                     TextEncoding encoding) {
  std::vector<std::string> names(header.fields.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!appendDecoded(names[i], header.fields[i], encoding)) {
      throw CliError(csvName + ": line " + std::to_string(header.line) + ", column " +
                     std::to_string(i + 1) + ": " + notDecodedReason(encoding));
    }
  }
  return names;
}

}  // namespace

std::uint64_t importCsv(const std::string& csvName, const std::string& recordName,
                        const ImportOptions& options, const ImportNote& note) {
  if (options.owner) {
    if (options.owner->empty()) throw CliError("--owner: empty (every field must be filled in)");
    if (!isUtf8(*options.owner)) throw CliError("--owner: not UTF-8");
  }
  CsvReader csv(csvName);
  csv.setDelimiter(options.delimiter);
  // Appending to the CSV itself would cut off its torn tail and write over rows not yet read.
  if (sameFile(csvName, recordName)) {
    throw CliError(recordName + ": the same file as the CSV; nothing was stored");
  }
  Progress progress("importing", csv.size());
  // A note has a line of its own, never the end of the progress line.
  const ImportNote say = [&](const std::string& text) {
    if (!note) return;
    progress.clear();
    note(text);
  };
  std::optional<ImportColumns> columns;
  std::optional<RowTexts> texts;
  // Opened once the header is known to be good, so that a wrong CSV touches no record file.
  std::optional<BatchAppend> batch;
  bool created = false;
  std::uint64_t stored = 0;
  // A stop signal is taken between buffers (and by the reader while it waits for a pipe, and by
  // the commit until its new file is in place), and undone like any failure: the batch leaves
  // the file as it was, and a file the import created goes.
  const auto undo = [&] {
    batch.reset();
    if (created) removeIfEmpty(recordName);
  };
  try {
    csv.read(
        [&](const CsvRow& row) {
          if (!columns) {
            columns.emplace(csvName, row.line, headerNames(csvName, row, options.encoding),
                            row.count, options.columns, options.owner.has_value());
            if (!columns->ignored().empty()) {
              std::string list;
              for (const std::string& name : columns->ignored()) {
                list += (list.empty() ? "\"" : ", \"") + messageText(name) + "\"";
              }
              say(csvName + ": line " + std::to_string(row.line) +
                  ": columns not imported: " + list);
            }
            texts.emplace(csvName, *columns, options);
            created = missing(recordName);
            batch.emplace(recordName.c_str(), sizeof(Selection));
            return;
          }
          if (row.count != columns->count()) {
            throw CliError(csvName + ": line " + std::to_string(row.line) + ": " +
                           std::to_string(row.count) + " fields where the header has " +
                           std::to_string(columns->count()));
          }
          texts->take(row);
          const EntryResult entry = applyEntryRules(texts->texts());
          if (entry.error) {
            throw CliError(texts->where(row, entry.error->field) + ": " +
                           terminalText(entry.error->message));
          }
          noteChanges(row, *texts, entry, say);
          if (stored == 0 && texts->fromOption(EntryField::owner) &&
              entry.changes[EntryField::owner]) {
            say("--owner: " + cutText(*options.owner, entry.record.ownerText()));
          }
          batch->add(&entry.record);
          ++stored;
        },
        [&](std::uint64_t done) {
          throwIfStopRequested();
          progress.update(done);
        });
    if (!columns) throw CliError(csvName + ": no header row (" + columnList() + ")");
    throwIfStopRequested();
    batch->commit();
  } catch (const BatchAppendError& e) {
    undo();
    // A stop that cut the wait for the lock short is reported as the stop it is.
    throwIfStopRequested();
    throw CliError(recordName + ": " + e.what());
  } catch (...) {
    undo();
    throw;
  }
  return stored;
}
