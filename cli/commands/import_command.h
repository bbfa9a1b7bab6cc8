// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The command `import SHEET FILE`: its arguments (cli/import/import_options.h), and its run, all
// rows or none whatever stops it (cli/import/import_file.h), with its notes on standard error
// and its report on standard output.
#pragma once

#include <string>

#include "cli/commands/command_line.h"
#include "cli/import/import_options.h"

class ImportCommand {
 public:
  // Adds the command `import` by `make`.
  explicit ImportCommand(const MakeCommand& make);
  ImportCommand(const ImportCommand&) = delete;
  ImportCommand& operator=(const ImportCommand&) = delete;

  // `import` is the command given.
  bool given() const;

  // Imports SHEET into FILE and reports it; returns the exit status, 0 once the rows are stored
  // (a report that cannot be written then changes nothing). A stop signal before the commit
  // ends the process by it, nothing stored. Throws CliError for an option that cannot be taken
  // and for a failed import, nothing stored.
  int run() const;

 private:
  CLI::App* command_;
  std::string sheetFile_, file_;
  ImportOptionTexts given_;
  std::string owner_, delimiter_, encoding_, sheet_;
  CLI::Option *ownerOption_, *delimiterOption_, *encodingOption_, *sheetOption_;
};
