// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// video-records-cli: lists, finds, counts, exports, imports, checks, repairs, edits and deletes
// record files without the windows, and undoes the last import, edit, delete or repair.
// Exit status: 0 on success, 2 on an error (with the file and the reason on standard error),
// 3 for a change made though a step after it failed; `check` gives 1 when it has something to
// report, `find` when it finds nothing.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands/backup_undo.h"
#include "cli/commands/collection_commands.h"
#include "cli/commands/damage_notes.h"
#include "cli/commands/list_table.h"
#include "cli/commands/record_changes.h"
#include "cli/commands/record_check.h"
#include "cli/export/export_formats.h"
#include "cli/export/xlsx_export.h"
#include "cli/import/import_file.h"
#include "cli/import/import_options.h"
#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/stop_signals.h"
#include "cli/terminal/swapped_names.h"
#include "storage/file/record_reader.h"
#include "storage/rules/count_text.h"
#include "storage/rules/length_text.h"
#include "storage/rules/record_fields.h"

namespace {

constexpr int kError = 2;

// "5 records stored in FILE; 2 bad rows skipped, 1 already there left out".
std::string importReport(const ImportResult& result, const std::string& file,
                         const ImportOptions& options) {
  std::string report =
      recordsText(result.stored) + (options.dryRun ? " would be stored in " : " stored in ") + file;
  std::string more;
  if (result.badRows > 0) {
    more += countText(result.badRows, "bad row", "bad rows") + " skipped";
  }
  if (result.duplicates > 0) {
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
  NoteLines() : terminal_(::isatty(2) == 1) {}
  NoteLines(const NoteLines&) = delete;
  NoteLines& operator=(const NoteLines&) = delete;
  ~NoteLines() { flush(); }

  void add(const std::string& note) {
    try {
      out_.write("video-records-cli: ");
      out_.write(note);
      out_.write("\n");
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

CLI::App* addCommand(CLI::App& app, const char* name, const char* description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->set_version_flag("--version", "video-records-cli " VR_VERSION);
  return command;
}

// All rows or none, whatever stops it: a stop signal unwinds the import, which drops the records
// staged (and a record file it created), and then ends the program as the signal would have.
int runImport(const std::string& csv, const std::string& file, const ImportOptions& options) {
  StopSignals stop;
  ImportResult result;
  NoteLines notes;
  try {
    result = checked(importFile(
        csv, file, options, [&](const std::string& note) { notes.add(note); }, stop.token()));
    notes.flush();
  } catch (const StopRequested& request) {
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
    if (options.dryRun) listRecords(result.records, out);
    if (result.notShown > 0) {
      out.write("(the first " + std::to_string(result.records.size()) + " shown, and " +
                std::to_string(result.notShown) + " more)\n");
    }
    out.write(importReport(result, file, options));
    out.flush();
  } catch (const CliError&) {
    // Said nowhere, as a report into a closed pipe has no one to read it.
  }
  return 0;
}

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

  std::string file, csv;
  std::string format = "csv";
  bool spreadsheet = false;
  std::vector<std::string> numbers;

  CLI::App* list = addCommand(app, "list",
                              "Shows the records as a table, numbered from 1 as the browse window "
                              "numbers them. An edit renumbers nothing; a delete renumbers only "
                              "the records after those it removes.");
  list->add_option("FILE", file, "The record file")->required();
  const CollectionCommands collection(
      *list, [&](const char* name, const char* about) { return addCommand(app, name, about); },
      file);

  CLI::App* exporting = addCommand(
      app, "export", "Writes every record to standard output as CSV, JSON or an .xlsx workbook.");
  exporting
      ->add_option("--format", format,
                   "csv (RFC 4180, the default), json, or xlsx: a workbook whose titles and "
                   "owners are text cells and whose numbers are numbers, for a spreadsheet")
      ->check(CLI::IsMember({"csv", "json", "xlsx"}));
  exporting->add_flag("--spreadsheet", spreadsheet,
                      "CSV for a spreadsheet: a UTF-8 byte order mark, and a ' before a text "
                      "that begins with = + - @ ' a tab or a carriage return, so that it stays "
                      "text");
  exporting->add_option("FILE", file, "The record file")->required();
  exporting->footer(
      "Examples:\n"
      "  video-records-cli export videos.dat > videos.csv\n"
      "  video-records-cli export --format xlsx videos.dat > videos.xlsx\n"
      "  video-records-cli export --spreadsheet videos.dat > for-a-spreadsheet.csv");

  CLI::App* importing = addCommand(
      app, "import",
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
  ImportOptionTexts given;
  std::string owner, delimiter, encoding, sheet;
  const std::string columnHelp = "Takes FIELD (" + fieldNames(true, ", ", ", or ") +
                                 ") from the column HEADER, in any case; repeatable";
  importing->add_option("--column", given.columns, columnHelp)
      ->type_name("FIELD=HEADER")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  importing
      ->add_option("--skip-column", given.skipColumns,
                   "Leaves out the column HEADER (in any case), which a field would otherwise "
                   "take by its name; a field it fed then needs another column (or --owner, "
                   "--no-length); repeatable")
      ->type_name("HEADER")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  CLI::Option* ownerOption = importing->add_option(
      "--owner", owner, "The owner of every row, for a file without an owner column");
  CLI::Option* delimiterOption =
      importing
          ->add_option("--delimiter", delimiter,
                       "The byte between a CSV's fields: , ; tab or another (else the header "
                       "line's)")
          ->type_name("CHAR");
  CLI::Option* encodingOption =
      importing
          ->add_option("--encoding", encoding,
                       std::string("The CSV's character set: ") + kEncodingNames +
                           " (else UTF-16 for a file that begins as one, UTF-8, or Windows-1252 "
                           "for a file that is not UTF-8)")
          ->check(
              CLI::IsMember({"utf-8", "windows-1252", "latin-1", "utf-16", "utf-16le", "utf-16be"},
                            CLI::ignore_case));
  CLI::Option* sheetOption = importing->add_option(
      "--sheet", sheet, "The sheet of a workbook to import, by name (else its first)");
  importing->add_flag("--spreadsheet", given.spreadsheet,
                      "Takes off the ' that export --spreadsheet put before a text");
  importing->add_flag("--skip-bad-rows", given.skipBadRows,
                      "Stores the good rows and names the bad ones, instead of storing nothing");
  importing->add_flag("--skip-duplicates", given.skipDuplicates,
                      "Leaves out a row whose title, owner, length and year are a video the file "
                      "or an earlier row has already");
  importing->add_flag("--verbose", given.verbose,
                      "Names every value the rules change; else the first 50 of each kind, and "
                      "how many more");
  importing->add_flag("--no-length", given.noLength,
                      "Stores 0:00:00 as every length, for a file whose lengths are not wanted "
                      "or not there");
  importing->add_flag("--all-kinds", given.allKinds,
                      "Takes a film site's series, episodes and games too, which are left out "
                      "and counted");
  importing->add_flag("--dry-run", given.dryRun,
                      "Reads and checks everything and shows the table of what would be stored, "
                      "with every note, but stores nothing");
  importing->add_option("CSV", csv, "The CSV file or workbook")->required();
  importing->add_option("FILE", file, "The record file, created when missing")->required();
  importing->footer(
      "Examples:\n"
      "  video-records-cli import --dry-run sheet.csv videos.dat\n"
      "  video-records-cli import sheet.xlsx videos.dat\n"
      "  video-records-cli import --owner Anna ratings.csv videos.dat\n"
      "  video-records-cli import --column title=Titel --owner Anna --sheet Filme sheet.ods "
      "videos.dat\n"
      "  video-records-cli import --skip-bad-rows --skip-duplicates diary.csv videos.dat\n"
      "  video-records-cli import --skip-column Owner --owner Anna sheet.csv videos.dat\n"
      "  video-records-cli import --spreadsheet for-a-spreadsheet.csv videos.dat");

  CLI::App* check = addCommand(app, "check",
                               "Reports damaged records, a torn tail and unusual records without "
                               "changing the file.");
  check->add_option("FILE", file, "The record file")->required();

  CLI::App* repairing = addCommand(
      app, "repair",
      "Makes each damaged record whole with the least change (a title or owner that does not "
      "end in its zero bytes keeps its first 38 or 49 bytes), by putting a new file in place of "
      "the old one, which is kept as FILE~. Names every record it changed; a file with nothing "
      "to mend is left as it is.");
  repairing->add_option("FILE", file, "The record file")->required();

  CLI::App* editing = addCommand(
      app, "edit",
      "Changes the fields given of record N (as list numbers it), each by the entry window's "
      "rules, by putting a new file in place of the old one, which is kept as FILE~. The other "
      "fields and records keep their bytes.");
  std::string number;
  EditFields fields;
  editing->add_option("FILE", file, "The record file")->required();
  editing->add_option("N", number, "The number of the record to change")->required();
  editing->add_option("--title", fields.title,
                      "The title: upper-cased, " + cutRule(EntryField::title));
  editing->add_option("--owner", fields.owner,
                      "The owner: upper-cased, " + cutRule(EntryField::owner));
  editing->add_option(
      "--length", fields.length,
      std::string("The length as ") + kLengthForms + ", as import takes it; " + lengthClampRule());
  editing->add_option("--year", fields.year, "The year made");

  CLI::App* deleting = addCommand(
      app, "delete",
      "Removes the records numbered N (as list numbers them) by putting a new file in place of "
      "the old one, which is kept as FILE~. The records after them move up; nothing else "
      "changes.");
  deleting->add_option("FILE", file, "The record file")->required();
  deleting
      ->add_option("N", numbers,
                   "The records to remove: a number, a range such as 2-4, or 7- for 7 to the "
                   "last")
      ->required();

  CLI::App* undoing = addCommand(
      app, "undo",
      "Puts FILE~, the file as it was before the last import, edit, delete or repair, back in "
      "place of FILE, and keeps what FILE held as the new FILE~: an undo undoes itself. Videos "
      "stored at the end of FILE since the change stay, after FILE~'s. Refused, changing "
      "nothing, when there is no FILE~, it is no record file or another user's, or FILE was "
      "changed otherwise since.");
  undoing->add_option("FILE", file, "The record file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (app.exit(e) != 0) return kError;
    // Help or a version that never reached its reader was not given.
    if (!std::cout.flush()) {
      std::cerr << "video-records-cli: standard output: " << std::strerror(errno) << '\n';
      return kError;
    }
    return 0;
  }

  try {
    if (*importing) {
      const auto ifGiven = [](const CLI::Option* option, const std::string& text) {
        return *option ? std::optional(text) : std::nullopt;
      };
      given.owner = ifGiven(ownerOption, owner);
      given.delimiter = ifGiven(delimiterOption, delimiter);
      given.encoding = ifGiven(encodingOption, encoding);
      given.sheet = ifGiven(sheetOption, sheet);
      ImportOptions options = importOptionsFrom(given);
      options.recordsKeptMost = kShownMost;
      return runImport(csv, file, options);
    }
    if (*undoing) {
      return runChange(file, "undo", [&](StopToken stop) { return undoLastChange(file, stop); });
    }
    if (*repairing) {
      return runChange(file, "repair", [&](StopToken stop) { return repairRecords(file, stop); });
    }
    if (*editing) refuseSwappedFile("edit", file, {number});
    if (*deleting) refuseSwappedFile("delete", file, numbers);
    if (const std::optional<std::string> text = collection.findText()) {
      refuseSwappedFile("find", file, {*text});
    }
    if (*editing || *deleting) {
      return runChange(file, *editing ? "edit" : "delete", [&](StopToken stop) {
        return *editing ? editRecord(file, number, fields, stop)
                        : deleteRecords(file, numbers, stop);
      });
    }
    Output out;
    if (*exporting && spreadsheet && format != "csv") {
      throw CliError("--spreadsheet: for CSV only");
    }
    RecordReader records = checked(RecordReader::open(file));
    if (*check) return checkRecords(records, out, file) ? 1 : 0;
    // Every record is shown or exported as far as it can be read; the damaged ones are named.
    DamageNotes damage(file);
    damage.watch(records);
    const auto done = [&](int status) {
      damage.finish();
      return status;
    };
    if (const std::optional<int> status = collection.run(records, out)) return done(*status);
    if (*list) listRecords(records, out);
    if (*exporting && format == "xlsx") exportXlsx(records, out, ::isatty(1) == 1);
    if (*exporting && format != "xlsx") {
      exportRecords(records, out,
                    format == "json" ? ExportFormat::json
                    : spreadsheet    ? ExportFormat::spreadsheetCsv
                                     : ExportFormat::csv);
    }
    return done(0);
  } catch (const CliError& e) {
    std::cerr << "video-records-cli: " << e.what() << '\n';
    return e.changeMade() ? kChangeMadeStatus : kError;
  } catch (const std::bad_alloc&) {
    std::cerr << "video-records-cli: out of memory\n";
    return kError;
  }
}
