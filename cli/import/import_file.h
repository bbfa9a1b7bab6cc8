// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `import`: appends one record per row of a CSV, or of a sheet of an .xlsx or .ods workbook,
// whose header names the columns (by the names an export or other programs give them, or by
// --column), with the entry window's rules for each row. All or nothing: every bad row is named
// and then nothing is stored (unless --skip-bad-rows), and any failure to write leaves the
// record file as it was; the rows are read before the file's lock is taken, and the commit puts
// a new file in place, the old one kept as FILE~ (storage/file/batch_append.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/import/import_notes.h"
#include "cli/import/import_options.h"
#include "posix/stop_token.h"
#include "storage/file/file_failure.h"
#include "storage/record/selection.h"

struct ImportResult {
  std::uint64_t stored = 0;        // records stored; with --dry-run, that would be
  std::uint64_t badRows = 0;       // skipped by --skip-bad-rows
  std::uint64_t duplicates = 0;    // rows that are a video already there; left out or stored
  std::vector<Selection> records;  // with --dry-run, the records that would be stored (the first
                                   // ImportOptions::recordsKeptMost of them)
  std::uint64_t notShown = 0;      // with --dry-run, how many more would be stored
};

// The most records the companion's --dry-run shows (ImportOptions::recordsKeptMost).
inline constexpr std::size_t kShownMost = 100'000;

// Imports the rows of `csvName` into the record file `recordName`. Returns a failure of the
// record file (it cannot be opened, is no record file, is locked, the disk is full...) with the
// file as it was, and a file the import created gone again; or one with changeMade, the records
// stored and a step after them failed, its reason beginning "N records stored". Throws CliError
// for an input of the companion's own that cannot be taken, naming the CSV (or the option) and
// the reason: a record file that is the CSV itself, a CSV that is a record file (with the names
// the right way round), a header that cannot be read, a file with bad rows (once each is named
// on `note`); and StopRequested, the file as it was, when a stop was asked of `stop` (a stop
// signal, see cli/terminal/stop_signals.h) before the commit; the stop ends a wait for a slow
// input or for the record file's lock at once. `note` hears, one line each, what became of the
// columns, the character set found, every value the rules changed, every bad row and every second
// copy; what it hears of a failed import was never stored.
FileResult<ImportResult> importFile(const std::string& csvName, const std::string& recordName,
                                    const ImportOptions& options = {}, const ImportNote& note = {},
                                    StopToken stop = {});
