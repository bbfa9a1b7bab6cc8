// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The commands that change a record file by putting a new file in its place, the old one kept as
// FILE~: `repair`, `edit`, `delete` (cli/commands/record_changes.h) and `undo`
// (cli/commands/backup_undo.h). Their arguments here, and their one way to run: the old file or
// the new one, whatever stops it.
#pragma once

#include <string>
#include <vector>

#include "cli/commands/command_line.h"
#include "cli/commands/record_changes.h"

class ChangeCommands {
 public:
  // Adds repair, edit, delete and undo by `make`, each FILE to `file`, which must outlive this.
  ChangeCommands(const MakeCommand& make, std::string& file);
  ChangeCommands(const ChangeCommands&) = delete;
  ChangeCommands& operator=(const ChangeCommands&) = delete;

  // One of these is the command given.
  bool given() const;

  // Makes the change and reports it; returns the exit status: 0, or kChangeMadeStatus when the
  // change is made but a step after it failed (said on standard error after the report). A stop
  // signal before the new file is in place ends the process by it, the file as it was. Throws
  // CliError for a change refused, nothing changed (names given the wrong way round among them,
  // cli/terminal/swapped_names.h).
  int run() const;

 private:
  std::string& file_;
  CLI::App *repair_, *edit_, *delete_, *undo_;
  std::string number_;
  EditFields fields_;
  std::vector<std::string> numbers_;
};
