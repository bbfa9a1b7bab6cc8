// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The companion's commands that show the whole collection or a part of it: `list` (in the
// file's order, or --sort and --reverse), `find` and `stats`. Their arguments here; their tables
// in cli/commands/list_table.h and stats_report.h, their rules in storage/rules/.
#pragma once

#include <optional>
#include <string>

#include "cli/commands/command_line.h"

class Output;
class RecordReader;

class CollectionCommands {
 public:
  // Adds the commands list, find and stats by `make`, each FILE to `file`, which must outlive
  // this.
  CollectionCommands(const MakeCommand& make, std::string& file);
  CollectionCommands(const CollectionCommands&) = delete;
  CollectionCommands& operator=(const CollectionCommands&) = delete;

  // One of these is the command given.
  bool given() const;
  // Throws CliError for arguments that cannot be taken, before the file is opened: find's FILE
  // and TEXT given the wrong way round (cli/terminal/swapped_names.h).
  void checkArguments() const;
  // Writes the command's output of `records` to `out` and returns the exit status: 0, or for
  // `find` 1 when it finds nothing, as grep does. Throws CliError (a bad --year or --length
  // among them).
  int run(RecordReader& records, Output& out) const;

 private:
  std::string& file_;
  CLI::App* list_;
  CLI::App* find_;
  CLI::App* stats_;
  std::string sort_, text_, format_ = "text";
  std::optional<std::string> owner_, years_, lengths_;
  bool reverse_ = false;
};
