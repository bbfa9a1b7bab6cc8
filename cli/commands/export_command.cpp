// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/export_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "cli/export/export_formats.h"
#include "cli/export/xlsx_export.h"
#include "cli/terminal/cli_error.h"

// Sets up the `export` command and hands the records to the writer for the format chosen. The
// parser fills format_ and spreadsheet_, so the object must stay in place until the parse is over.
// checkOptions() then belongs before run(), which does not look for a bad pair of options itself.
ExportCommand::ExportCommand(const MakeCommand& make, std::string& file) {
  command_ =
      make("export", "Writes every record to standard output as CSV, JSON or an .xlsx workbook.");
  command_
      ->add_option("--format", format_,
                   "csv (RFC 4180, the default), json, or xlsx: a workbook whose titles and "
                   "owners are text cells and whose numbers are numbers, for a spreadsheet")
      ->check(CLI::IsMember({"csv", "json", "xlsx"}));
  command_->add_flag("--spreadsheet", spreadsheet_,
                     "CSV for a spreadsheet: a UTF-8 byte order mark, and a ' before a text "
                     "that begins with = + - @ ' a tab or a carriage return, so that it stays "
                     "text");
  addRecordFile(*command_, file);
  command_->footer(
      "Examples:\n"
      "  video-records-cli export videos.dat > videos.csv\n"
      "  video-records-cli export --format xlsx videos.dat > videos.xlsx\n"
      "  video-records-cli export --spreadsheet videos.dat > for-a-spreadsheet.csv");
}

bool ExportCommand::given() const {
  return command_->parsed();
}

void ExportCommand::checkOptions() const {
  // format_ begins as "csv", so --spreadsheet without --format passes.
  if (spreadsheet_ && format_ != "csv") throw CliError("--spreadsheet: for CSV only");
}

void ExportCommand::run(RecordReader& records, Output& out) const {
  if (format_ == "xlsx") {
    // The last argument is true when standard output, descriptor 1, is a terminal.
    exportXlsx(records, out, ::isatty(1) == 1);
  } else {
    // JSON is tested first, so spreadsheet_ would be ignored beside it; checkOptions() refuses
    // that pair.
    exportRecords(records, out,
                  format_ == "json" ? ExportFormat::json
                  : spreadsheet_    ? ExportFormat::spreadsheetCsv
                                    : ExportFormat::csv);
  }
}
