// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// `delete` and `edit`: change stored records by putting a new file in place of the old one,
// which is kept as FILE~ (see storage/file/record_file_rewrite.h). Records are numbered from 1, as
// `list` and the browse window number them. A refused change (a number out of range, a bad
// field) leaves the file and its backup as they were. A stop asked of `stop` (a stop signal, see
// cli/terminal/stop_signals.h) before the new file is in place throws StopRequested and leaves the
// file as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "posix/stop_token.h"

// Removes the records numbered `numbers` (as typed: a number, a range "2-4", or "7-" for 7 to
// the last record; one named twice is removed once); the others keep their order and bytes.
// Returns the lines to show: each record removed by number and title, then the count. Throws
// CliError naming the file.
std::string deleteRecords(const std::string& file, const std::vector<std::string>& numbers,
                          StopToken stop = {});

// The fields an edit gives, as typed; a field not given keeps its bytes.
struct EditFields {
  std::optional<std::string> title, owner, length, year;  // the length as H:MM:SS
};

// Gives record `number` (as typed) the fields given, each by the entry window's rule for it; the
// three parts of the length each by the rule of hours, minutes and seconds. Returns the lines to
// show: the record by number and title (and its new title), then what the rules cut or made 0.
// Throws CliError naming the file or the option.
std::string editRecord(const std::string& file, const std::string& number, const EditFields& fields,
                       StopToken stop = {});

// Makes every damaged record of `file` whole (storage/file/record_repair.h). Returns the lines to
// show: each record changed with its old and new texts, then the count and where the old file
// is kept; or that there was nothing to mend, the file unchanged. Throws CliError naming the
// file.
std::string repairRecords(const std::string& file, StopToken stop = {});
