// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// video-records-cli: lists, finds, counts, exports, imports, checks, repairs, edits and deletes
// record files without the windows, and undoes the last import, edit, delete or repair.
// Exit status: 0 on success, 2 on an error (with the file and the reason on standard error),
// 3 for a change made though a step after it failed; `check` gives 1 when it has something to
// report, `find` when it finds nothing.
//
// The commands, in the order the help lists them; each unit sets up its commands' arguments and
// runs them.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/commands/change_commands.h"
#include "cli/commands/collection_commands.h"
#include "cli/commands/command_line.h"
#include "cli/commands/damage_notes.h"
#include "cli/commands/export_command.h"
#include "cli/commands/import_command.h"
#include "cli/commands/record_check.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "storage/file/record_reader.h"

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) is an error to report, like a full disk, not a death part way.
  std::signal(SIGXFSZ, SIG_IGN);

  CLI::App app{
      "Lists, finds, counts, exports, imports, checks, repairs, edits and deletes the record "
      "files of Video Records,\nand undoes the last import, edit, delete or repair.\n"
      "Exit status: 0 on success, 1 when check has something to report or find finds nothing, "
      "2 on an error (nothing changed),\n3 for a change made though a step after it failed "
      "(the message says which).",
      "video-records-cli"};
  app.set_version_flag("--version", "video-records-cli " VR_VERSION);
  app.require_subcommand(1);
  const MakeCommand make = [&app](const char* name, const char* description) {
    CLI::App* command = app.add_subcommand(name, description);
    command->set_version_flag("--version", "video-records-cli " VR_VERSION);
    return command;
  };

  std::string file;  // FILE, the record file, of every command but import
  const CollectionCommands collection(make, file);  // list, find, stats
  const ExportCommand exporting(make, file);
  const ImportCommand importing(make);
  const CLI::App* check = addCheckCommand(make, file);
  const ChangeCommands changes(make, file);  // repair, edit, delete, undo

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (app.exit(e) != 0) return kErrorStatus;
    // Help or a version that never reached its reader was not given.
    if (!std::cout.flush()) {
      std::cerr << "video-records-cli: standard output: " << std::strerror(errno) << '\n';
      return kErrorStatus;
    }
    return 0;
  }

  try {
    if (importing.given()) return importing.run();
    if (changes.given()) return changes.run();
    // The others only read FILE.
    collection.checkArguments();
    if (exporting.given()) exporting.checkOptions();
    RecordReader records = checked(RecordReader::open(file));
    Output out;
    if (*check) return checkRecords(records, out, file) ? 1 : 0;
    // Every record is shown or exported as far as it can be read; the damaged ones are named.
    DamageNotes damage(file);
    damage.watch(records);
    int status = 0;
    if (exporting.given()) {
      exporting.run(records, out);
    } else {
      status = collection.run(records, out);
    }
    damage.finish();
    return status;
  } catch (const CliError& e) {
    std::cerr << "video-records-cli: " << e.what() << '\n';
    return e.changeMade() ? kChangeMadeStatus : kErrorStatus;
  } catch (const std::bad_alloc&) {
    std::cerr << "video-records-cli: out of memory\n";
    return kErrorStatus;
  }
}
