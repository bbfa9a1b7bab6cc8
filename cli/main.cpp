// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// video-records-cli: lists, finds, counts, exports, imports, checks, edits and deletes record
// files without the windows, and undoes the last import, edit or delete.
// Exit status: 0 on success, 2 on an error (with the file and the reason on standard error);
// `check` gives 1 when it has something to report, `find` when it finds nothing.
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

#include "cli/backup_undo.h"
#include "cli/cli_error.h"
#include "cli/collection_commands.h"
#include "cli/csv_import.h"
#include "cli/export_formats.h"
#include "cli/import_options.h"
#include "cli/list_table.h"
#include "cli/output.h"
#include "cli/record_changes.h"
#include "cli/record_check.h"
#include "cli/stop_signals.h"
#include "storage/record_reader.h"

namespace {

constexpr int kError = 2;

CLI::App* addCommand(CLI::App& app, const char* name, const char* description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->set_version_flag("--version", "video-records-cli " VR_VERSION);
  return command;
}

// All rows or none, whatever stops it: a stop signal unwinds the import, whose destructors cut
// the record file back, and then ends the program as the signal would have.
int runImport(const std::string& csv, const std::string& file, const ImportOptions& options) {
  StopSignals stop;
  std::uint64_t stored = 0;
  try {
    stored = importCsv(csv, file, options, [](const std::string& note) {
      std::cerr << "video-records-cli: " << note << '\n';
    });
  } catch (const StopRequested& request) {
    std::cerr << "video-records-cli: " << file << ": import stopped by "
              << stopSignalName(request.signal) << "; nothing was stored\n";
    endBySignal(request.signal);
  }
  // The records are stored: from here neither a stop signal nor a report that cannot be written
  // (a full disk, a closed pipe) may make a script import them again.
  stop.workIsDone();
  Output out;
  out.write(std::to_string(stored) + (stored == 1 ? " record" : " records") + " stored in " + file +
            "\n");
  try {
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
              const std::function<std::string()>& change) {
  StopSignals stop;
  std::string report;
  try {
    report = change();
  } catch (const StopRequested& request) {
    std::cerr << "video-records-cli: " << file << ": " << command << " stopped by "
              << stopSignalName(request.signal) << "; nothing was changed\n";
    endBySignal(request.signal);
  }
  stop.workIsDone();
  Output out;
  out.write(report);
  try {
    out.flush();
  } catch (const CliError&) {
    // Said nowhere, as a report into a closed pipe has no one to read it.
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) is an error to report, like a full disk, not a death part way.
  std::signal(SIGXFSZ, SIG_IGN);

  CLI::App app{
      "Lists, finds, counts, exports, imports, checks, edits and deletes the record files of "
      "Video Records,\nand undoes the last import, edit or delete.\n"
      "Exit status: 0 on success, 1 when check has something to report or find finds nothing, "
      "2 on an error.",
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

  CLI::App* exporting =
      addCommand(app, "export", "Writes every record to standard output as CSV or JSON.");
  exporting->add_option("--format", format, "csv (RFC 4180, the default) or json")
      ->check(CLI::IsMember({"csv", "json"}));
  exporting->add_flag("--spreadsheet", spreadsheet,
                      "CSV for a spreadsheet: a UTF-8 byte order mark, and a ' before a text "
                      "that begins with = + - @ ' a tab or a carriage return, so that it stays "
                      "text");
  exporting->add_option("FILE", file, "The record file")->required();
  exporting->footer(
      "Examples:\n"
      "  video-records-cli export videos.dat > videos.csv\n"
      "  video-records-cli export --spreadsheet videos.dat > for-a-spreadsheet.csv");

  CLI::App* importing = addCommand(
      app, "import",
      "Appends one record per row of a CSV with the header title,owner,hours,minutes,seconds,"
      "year, or with the columns --column names; all rows or none, read first and then put in "
      "place as a new file, the old one kept as FILE~. Each value the entry window's rules "
      "change (a clamped hour, minute or second, a cut text) is named on standard error.");
  std::vector<std::string> columns;
  std::string owner, delimiter = ",", encoding = "utf-8";
  importing
      ->add_option("--column", columns,
                   "Takes FIELD (title, owner, hours, minutes, seconds, year, or length as "
                   "H:MM:SS, H:MM or minutes) from the column HEADER, in any case; repeatable. "
                   "With it, columns no field uses are left out")
      ->type_name("FIELD=HEADER")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  CLI::Option* ownerOption = importing->add_option(
      "--owner", owner, "The owner of every row, for a CSV without an owner column");
  importing
      ->add_option("--delimiter", delimiter, "The byte between fields: , (the default), ; or tab")
      ->type_name("CHAR");
  importing
      ->add_option("--encoding", encoding,
                   "The CSV's character set: utf-8 (the default), windows-1252 or latin-1")
      ->check(CLI::IsMember({"utf-8", "windows-1252", "latin-1"}, CLI::ignore_case));
  importing->add_flag("--spreadsheet", spreadsheet,
                      "Takes off the ' that export --spreadsheet put before a text");
  importing->add_option("CSV", csv, "The CSV file")->required();
  importing->add_option("FILE", file, "The record file, created when missing")->required();
  importing->footer(
      "Examples:\n"
      "  video-records-cli import typed-in.csv videos.dat\n"
      "  video-records-cli import --delimiter ';' --encoding windows-1252 sheet.csv videos.dat\n"
      "  video-records-cli import --column 'length=Runtime (mins)' --owner Anna ratings.csv "
      "videos.dat\n"
      "  video-records-cli import --column title=Name --owner Anna diary.csv videos.dat\n"
      "  video-records-cli import --spreadsheet for-a-spreadsheet.csv videos.dat");

  CLI::App* check = addCommand(
      app, "check", "Reports a torn tail and unusual records without changing the file.");
  check->add_option("FILE", file, "The record file")->required();

  CLI::App* editing = addCommand(
      app, "edit",
      "Changes the fields given of record N (as list numbers it), each by the entry window's "
      "rules, by putting a new file in place of the old one, which is kept as FILE~. The other "
      "fields and records keep their bytes.");
  std::string number;
  EditFields fields;
  editing->add_option("FILE", file, "The record file")->required();
  editing->add_option("N", number, "The number of the record to change")->required();
  editing->add_option("--title", fields.title, "The title: upper-cased, cut to 38 bytes");
  editing->add_option("--owner", fields.owner, "The owner: upper-cased, cut to 49 bytes");
  editing->add_option("--length", fields.length,
                      "The length as H:MM:SS; an hour above 23 or a minute or second above 59 "
                      "becomes 0");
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
      "Puts FILE~, the file as it was before the last import, edit or delete, back in place of "
      "FILE, and "
      "keeps what FILE held as the new FILE~, in one step: an undo undoes itself. Refused, "
      "changing nothing, when there is no FILE~ or it is no record file.");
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
      return runImport(
          csv, file,
          importOptionsFrom(columns, *ownerOption ? std::optional(owner) : std::nullopt, delimiter,
                            encoding, spreadsheet));
    }
    if (*undoing) return runChange(file, "undo", [&] { return undoLastChange(file); });
    if (*editing || *deleting) {
      return runChange(file, *editing ? "edit" : "delete", [&] {
        return *editing ? editRecord(file, number, fields) : deleteRecords(file, numbers);
      });
    }
    Output out;
    if (*exporting && spreadsheet && format == "json") {
      throw CliError("--spreadsheet: for CSV only");
    }
    RecordReader records(file);
    if (const std::optional<int> status = collection.run(records, out)) return *status;
    if (*list) listRecords(records, out);
    if (*exporting) {
      exportRecords(records, out,
                    format == "json" ? ExportFormat::json
                    : spreadsheet    ? ExportFormat::spreadsheetCsv
                                     : ExportFormat::csv);
    }
    if (*check) return checkRecords(records, out, file) ? 1 : 0;
    return 0;
  } catch (const CliError& e) {
    std::cerr << "video-records-cli: " << e.what() << '\n';
    return kError;
  } catch (const RecordFileError& e) {
    std::cerr << "video-records-cli: " << e.what() << '\n';
    return kError;
  } catch (const std::bad_alloc&) {
    std::cerr << "video-records-cli: out of memory\n";
    return kError;
  }
}
