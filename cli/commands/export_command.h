// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The command `export FILE`: its arguments (--format, --spreadsheet), and which of the formats
// of cli/export/ it writes to standard output.
#pragma once

#include <string>

#include "cli/commands/command_line.h"

class Output;
class RecordReader;

class ExportCommand {
 public:
  // Adds the command `export` by `make`, its FILE to `file`.
  ExportCommand(const MakeCommand& make, std::string& file);
  ExportCommand(const ExportCommand&) = delete;
  ExportCommand& operator=(const ExportCommand&) = delete;

  // `export` is the command given.
  bool given() const;
  // Throws CliError for options that do not go together, before the file is opened.
  void checkOptions() const;
  // Writes every record of `records` to `out` in the format asked for. Throws CliError.
  void run(RecordReader& records, Output& out) const;

 private:
  CLI::App* command_;
  std::string format_ = "csv";
  bool spreadsheet_ = false;
};
