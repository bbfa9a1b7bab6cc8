// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Two names given the wrong way round: a command that takes a record file first and a text, a
// number or a sheet after it, given the record file in the other place. Said before anything
// else is read, with the command in the right order.
#pragma once

#include <string>
#include <vector>

// Whether `name` is a regular file that the recognition takes for a record file and that holds
// at least one record: what no sheet, text or number is.
bool holdsRecords(const std::string& name);

// "video-records-cli import 'my films.csv' videos.dat": a command line a shell takes back.
std::string commandLine(const std::vector<std::string>& words);

// For `import SHEET FILE`: throws CliError when SHEET holds records, naming FILE and the command
// in the right order (or, when both are record files, the export that makes a sheet of one).
void refuseSwappedImport(const std::string& sheet, const std::string& file);

// For `command FILE OTHERS...` (find, edit, delete): throws CliError when FILE holds no records
// and one of `others` does, with the command line that gives that one first.
void refuseSwappedFile(const std::string& command, const std::string& file,
                       const std::vector<std::string>& others);
