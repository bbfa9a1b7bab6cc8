// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/change_commands.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <iostream>

#include "cli/commands/backup_undo.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/stop_signals.h"
#include "cli/terminal/swapped_names.h"
#include "storage/rules/length_text.h"
#include "storage/rules/record_fields.h"

namespace {

// The old file or the new one, whatever stops it: a stop signal before the new file is in place
// leaves the file as it was and ends the program as the signal would have; once it is in place,
// the change is done and neither a signal nor a report that cannot be written (a closed pipe)
// may make a script change again (other records, by then).
int runChange(const std::string& file, const char* command,
              const std::function<std::string(StopToken)>& change) {
  StopSignals stop;
  std::string report;
  std::string unfinished;  // what failed once the change was made
  try {
    report = change(stop.token());
  } catch (const StopRequested& request) {
    std::cerr << "video-records-cli: " << file << ": " << command << " stopped by "
              << stopSignalName(request.signal) << "; nothing was changed\n";
    endBySignal(request.signal);
  } catch (const ChangeNotFinished& made) {
    report = made.report();
    unfinished = made.what();
  }
  stop.workIsDone();
  if (!unfinished.empty()) std::cerr << "video-records-cli: " << unfinished << '\n';
  Output out;
  out.write(report);
  try {
    out.flush();
  } catch (const CliError&) {
    // Said nowhere, as a report into a closed pipe has no one to read it.
  }
  return unfinished.empty() ? 0 : kChangeMadeStatus;
}

}  // namespace

ChangeCommands::ChangeCommands(const MakeCommand& make, std::string& file) : file_(file) {
  repair_ = make(
      "repair",
      "Makes each damaged record whole with the least change (a title or owner that does not "
      "end in its zero bytes keeps its first 38 or 49 bytes), by putting a new file in place of "
      "the old one, which is kept as FILE~. Names every record it changed; a file with nothing "
      "to mend is left as it is.");
  addRecordFile(*repair_, file);

  edit_ = make(
      "edit",
      "Changes the fields given of record N (as list numbers it), each by the entry window's "
      "rules, by putting a new file in place of the old one, which is kept as FILE~. The other "
      "fields and records keep their bytes.");
  addRecordFile(*edit_, file);
  edit_->add_option("N", number_, "The number of the record to change")->required();
  edit_->add_option("--title", fields_.title,
                    "The title: upper-cased, " + cutRule(EntryField::title));
  edit_->add_option("--owner", fields_.owner,
                    "The owner: upper-cased, " + cutRule(EntryField::owner));
  edit_->add_option(
      "--length", fields_.length,
      std::string("The length as ") + kLengthForms + ", as import takes it; " + lengthClampRule());
  edit_->add_option("--year", fields_.year, "The year made");

  delete_ = make(
      "delete",
      "Removes the records numbered N (as list numbers them) by putting a new file in place of "
      "the old one, which is kept as FILE~. The records after them move up; nothing else "
      "changes.");
  addRecordFile(*delete_, file);
  delete_
      ->add_option("N", numbers_,
                   "The records to remove: a number, a range such as 2-4, or 7- for 7 to the "
                   "last")
      ->required();

  undo_ = make(
      "undo",
      "Puts FILE~, the file as it was before the last import, edit, delete or repair, back in "
      "place of FILE, and keeps what FILE held as the new FILE~: an undo undoes itself. Videos "
      "stored at the end of FILE since the change stay, after FILE~'s. Refused, changing "
      "nothing, when there is no FILE~, it is no record file or another user's, or FILE was "
      "changed otherwise since.");
  addRecordFile(*undo_, file);
}

bool ChangeCommands::given() const {
  return repair_->parsed() || edit_->parsed() || delete_->parsed() || undo_->parsed();
}

int ChangeCommands::run() const {
  const std::string& file = file_;
  if (*undo_) {
    return runChange(file, "undo", [&](StopToken stop) { return undoLastChange(file, stop); });
  }
  if (*repair_) {
    return runChange(file, "repair", [&](StopToken stop) { return repairRecords(file, stop); });
  }
  if (*edit_) {
    refuseSwappedFile("edit", file, {number_});
    return runChange(file, "edit",
                     [&](StopToken stop) { return editRecord(file, number_, fields_, stop); });
  }
  refuseSwappedFile("delete", file, numbers_);
  return runChange(file, "delete",
                   [&](StopToken stop) { return deleteRecords(file, numbers_, stop); });
}
