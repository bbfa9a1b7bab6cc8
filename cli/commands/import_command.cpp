// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/import_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "cli/commands/list_table.h"
#include "cli/import/import_file.h"
#include "cli/sheets/text_encoding.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/stop_signals.h"
#include "storage/rules/count_text.h"
#include "storage/rules/record_fields.h"

namespace {

// "5 records stored in FILE; 2 bad rows skipped, 1 already there left out".
std::string importReport(const ImportResult& result, const std::string& file,
                         const ImportOptions& options) {
  // A dry run goes through the same count, so only the verb tells the user that the file did not
  // change.
  std::string report =
      recordsText(result.stored) + (options.dryRun ? " would be stored in " : " stored in ") + file;
  // Gathers the remarks apart from the report, so that the semicolon appears only when there is
  // one: 5 stored with nothing else to say ends right after the file's name.
  std::string more;
  if (result.badRows > 0) {
    more += countText(result.badRows, "bad row", "bad rows") + " skipped";
  }
  if (result.duplicates > 0) {
    // The comma is needed only after a bad-row remark. Without --skip-duplicates the duplicates
    // are not left out, hence the other wording, "of them already there".
    more += (more.empty() ? "" : ", ") +
            (options.skipDuplicates ? std::to_string(result.duplicates) + " already there left out"
                                    : std::to_string(result.duplicates) + " of them already there");
  }
  return report + (more.empty() ? "" : "; " + more) + "\n";
}

// The import's notes on standard error, each a line of its own after the program's name, in one
// write each: buffered when standard error is a file or a pipe (a large sheet may give many), a
// line at a time on a terminal, where they share the screen with the progress line. A note that
// cannot be written is lost, as the import goes on.
class NoteLines {
 public:
  // Asked once, as add() needs the answer for every note.
  NoteLines() : terminal_(::isatty(2) == 1) {}
  NoteLines(const NoteLines&) = delete;
  NoteLines& operator=(const NoteLines&) = delete;
  // Writes out the notes still buffered when runImport() is left by an exception it does not
  // catch, such as the CliError of a failed import; the notes on its bad rows would otherwise be
  // lost. flush() swallows a CliError, so none leaves the destructor.
  ~NoteLines() { flush(); }

  void add(const std::string& note) {
    try {
      out_.write("video-records-cli: ");
      out_.write(note);
      out_.write("\n");
      // On a terminal the note must show at once; elsewhere it waits in the buffer until that is
      // written or flush() is called.
      if (terminal_) out_.flush();
    } catch (const CliError&) {
    }
  }
  void flush() {
    try {
      out_.flush();
    } catch (const CliError&) {
    }
  }

 private:
  bool terminal_;
  Output out_{2, "standard error"};
};

// All rows or none, whatever stops it: a stop signal unwinds the import, which drops the records
// staged (and a record file it created), and then ends the program as the signal would have.
int runImport(const std::string& sheet, const std::string& file, const ImportOptions& options) {
  // Set up before any work, so that a signal during the import reaches it through the token as
  // StopRequested.
  StopSignals stop;
  ImportResult result;
  NoteLines notes;
  try {
    // Only StopRequested is caught below. A CliError from a failed import passes on to the caller,
    // so the code after the try runs only for an import that succeeded or a dry run.
    result = checked(importFile(
        sheet, file, options, [&](const std::string& note) { notes.add(note); }, stop.token()));
    // The notes go out before the report, so that they come first where both streams end in the
    // same place.
    notes.flush();
  } catch (const StopRequested& request) {
    // Flushed by hand, because endBySignal() ends the process and the destructor of `notes` would
    // not run. It also puts the notes ahead of the line below, which goes through std::cerr and
    // not through their buffer.
    notes.flush();
    std::cerr << "video-records-cli: " << file << ": import stopped by "
              << stopSignalName(request.signal) << "; nothing was stored\n";
    endBySignal(request.signal);
  }
  // The records are stored: from here neither a stop signal nor a report that cannot be written
  // (a full disk, a closed pipe) may make a script import them again.
  stop.workIsDone();
  Output out;
  try {
    // Only a dry run shows the table; result.records holds no more than the recordsKeptMost that
    // run() sets.
    if (options.dryRun) listRecords(result.records, out);
    // The table is cut short when there were more rows than records kept: 500 kept and 120 not
    // shown give "(the first 500 shown, and 120 more)".
    if (result.notShown > 0) {
      out.write("(the first " + std::to_string(result.records.size()) + " shown, and " +
                std::to_string(result.notShown) + " more)\n");
    }
    out.write(importReport(result, file, options));
    // Flushed inside the try, so that a failed write is caught here and the status stays 0.
    out.flush();
  } catch (const CliError&) {
    // Said nowhere, as a report into a closed pipe has no one to read it.
  }
  // Also the status when bad rows were skipped or duplicates left out; the report is what tells of
  // them.
  return 0;
}

}  // namespace

// The parser writes straight into the members bound here, so the object must not move before the
// parse. Most options go into given_. Four texts go into strings of their own with the CLI::Option
// kept beside them, so that run() can tell an option left out from one given as empty text.
ImportCommand::ImportCommand(const MakeCommand& make) {
  command_ = make(
      "import",
      "Appends one record per row of a CSV, of a sheet of an .xlsx or .ods workbook, of our own "
      "JSON export, of a Tellico (.tc) or GCstar (.gcs) collection or of a film diary's export "
      "zip, whose header names the columns: title (or Name, Film, Movie), owner (Owned by), year "
      "(Year made, Released, Release Date; a date gives its year), and length (Runtime, Running "
      "time, Duration, Mins, Time; H:MM:SS, H:MM, minutes, a time as 2:02 AM or a Timedelta) or "
      "hours, minutes and seconds, in any case, with a unit after them or not, and in German, "
      "French, Spanish, Italian and Dutch too; other columns are left out, and one that looks "
      "like a field without a column is refused with the option that takes it. A CSV's "
      "separator (, ; or tab) and character set (UTF-16, UTF-8, else Windows-1252) are found "
      "from the file; blanks around an unquoted value are no part of it. All rows or none (at "
      "most 2,000,000), read first and then put in place as a new file, the old one kept as "
      "FILE~. Each row goes through the entry window's rules; each value they change is named on "
      "standard error, and so is every bad row, after which nothing is stored.");
  const std::string columnHelp = "Takes FIELD (" + fieldNames(true, ", ", ", or ") +
                                 ") from the column HEADER, in any case; repeatable";
  // One value for each --column: a vector option would otherwise go on taking words and swallow
  // the CSV and FILE operands after it. TakeAll gathers the values of repeated options instead of
  // refusing the repeat.
  command_->add_option("--column", given_.columns, columnHelp)
      ->type_name("FIELD=HEADER")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // One value for each use, for the same reason as --column.
  command_
      ->add_option("--skip-column", given_.skipColumns,
                   "Leaves out the column HEADER (in any case), which a field would otherwise "
                   "take by its name; a field it fed then needs another column (or --owner, "
                   "--no-length); repeatable")
      ->type_name("HEADER")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  ownerOption_ = command_->add_option("--owner", owner_,
                                      "The owner of every row, for a file without an owner column");
  delimiterOption_ =
      command_
          ->add_option("--delimiter", delimiter_,
                       "The byte between a CSV's fields: , ; tab or another (else the header "
                       "line's)")
          ->type_name("CHAR");
  // The check ignores case, so encoding_ can hold a name such as UTF-8 or Latin-1 in the case the
  // user typed.
  encodingOption_ =
      command_
          ->add_option("--encoding", encoding_,
                       std::string("The CSV's character set: ") + kEncodingNames +
                           " (else UTF-16 for a file that begins as one, UTF-8, or Windows-1252 "
                           "for a file that is not UTF-8)")
          ->check(
              CLI::IsMember({"utf-8", "windows-1252", "latin-1", "utf-16", "utf-16le", "utf-16be"},
                            CLI::ignore_case));
  sheetOption_ = command_->add_option(
      "--sheet", sheet_, "The sheet of a workbook to import, by name (else its first)");
  command_->add_flag("--spreadsheet", given_.spreadsheet,
                     "Takes off the ' that export --spreadsheet put before a text");
  command_->add_flag("--skip-bad-rows", given_.skipBadRows,
                     "Stores the good rows and names the bad ones, instead of storing nothing");
  command_->add_flag("--skip-duplicates", given_.skipDuplicates,
                     "Leaves out a row whose title, owner, length and year are a video the file "
                     "or an earlier row has already");
  command_->add_flag("--verbose", given_.verbose,
                     "Names every value the rules change; else the first 50 of each kind, and "
                     "how many more");
  command_->add_flag("--no-length", given_.noLength,
                     "Stores 0:00:00 as every length, for a file whose lengths are not wanted "
                     "or not there");
  command_->add_flag("--all-kinds", given_.allKinds,
                     "Takes a film site's series, episodes and games too, which are left out "
                     "and counted");
  command_->add_flag("--dry-run", given_.dryRun,
                     "Reads and checks everything and shows the table of what would be stored, "
                     "with every note, but stores nothing");
  // Operands are filled in the order they are added: the first is the sheet that is read, the
  // second the record file that is written. Changing the order of these two lines would swap
  // source and target.
  command_->add_option("CSV", sheetFile_, "The CSV file or workbook")->required();
  // Goes into this object's own file_, not into a string shared with other commands as
  // addRecordFile() is given.
  command_->add_option("FILE", file_, "The record file, created when missing")->required();
  command_->footer(
      "Examples:\n"
      "  video-records-cli import --dry-run sheet.csv videos.dat\n"
      "  video-records-cli import sheet.xlsx videos.dat\n"
      "  video-records-cli import --owner Anna ratings.csv videos.dat\n"
      "  video-records-cli import --column title=Titel --owner Anna --sheet Filme sheet.ods "
      "videos.dat\n"
      "  video-records-cli import --skip-bad-rows --skip-duplicates diary.csv videos.dat\n"
      "  video-records-cli import --skip-column Owner --owner Anna sheet.csv videos.dat\n"
      "  video-records-cli import --spreadsheet for-a-spreadsheet.csv videos.dat");
}

bool ImportCommand::given() const {
  return command_->parsed();
}

int ImportCommand::run() const {
  // An option converts to true when it was on the command line, whatever its value: `--owner ""`
  // gives an optional holding empty text, no --owner gives nullopt.
  const auto ifGiven = [](const CLI::Option* option, const std::string& text) {
    return *option ? std::optional(text) : std::nullopt;
  };
  // A copy, as run() is const and must leave the parsed texts as they are.
  ImportOptionTexts given = given_;
  given.owner = ifGiven(ownerOption_, owner_);
  given.delimiter = ifGiven(delimiterOption_, delimiter_);
  given.encoding = ifGiven(encodingOption_, encoding_);
  given.sheet = ifGiven(sheetOption_, sheet_);
  // An option that cannot be taken throws here, before runImport() sets up its signal handling or
  // opens a file.
  ImportOptions options = importOptionsFrom(given);
  // Limits how many records the import hands back for the dry run's table, so that a large sheet
  // is not held in memory only to be shown; the rest are counted in notShown.
  options.recordsKeptMost = kShownMost;
  return runImport(sheetFile_, file_, options);
}
