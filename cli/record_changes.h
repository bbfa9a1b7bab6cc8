// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// `delete` and `edit`: change stored records by putting a new file in place of the old one,
// which is kept as FILE~ (see storage/record_file_rewrite.h). Records are numbered from 1, as
// `list` and the browse window number them. A refused change (a number out of range, a bad
// field) leaves the file and its backup as they were.
#pragma once

#include <string>
#include <vector>

// Removes the records numbered `numbers` (as typed; a number given twice is removed once); the
// others keep their order and bytes. Returns the line to show. Throws CliError naming the file.
std::string deleteRecords(const std::string& file, const std::vector<std::string>& numbers);
