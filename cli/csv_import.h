// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `import`: appends one record per row of a CSV whose header names the columns of an export
// (in any order, without regard to case), or the columns chosen by --column, with the entry
// window's rules for each row. All or nothing: the first bad row, or any failure to write, leaves
// the record file as it was; the rows are read before the file's lock is taken, and the commit
// puts a new file in place, the old one kept as FILE~ (storage/batch_append.h).
#pragma once

#include <cstdint>
#include <string>

#include "cli/import_notes.h"
#include "cli/import_options.h"

// Returns how many records were stored. Throws CliError naming the file (or the option) and the
// reason (a record file that is the CSV itself is refused before anything is written), and
// StopRequested, the file as it was, when a stop signal came before the commit (see
// cli/stop_signals.h).
// `note` hears, one line each, the columns left out and every value the rules changed; what it
// hears of a failed import was never stored.
std::uint64_t importCsv(const std::string& csvName, const std::string& recordName,
                        const ImportOptions& options = {}, const ImportNote& note = {});
