// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/export/export_formats.h"

#include <string>

#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "cli/terminal/progress.h"
#include "storage/file/record_reader.h"
#include "storage/rules/record_fields.h"

static_assert(kCsvRecordMax <= Output::kBuffer, "one line is formatted in the output's buffer");

void exportRecords(RecordReader& records, Output& out, ExportFormat format) {
  Progress progress("exporting", records.recordCount());
  const bool guarded = format == ExportFormat::spreadsheetCsv;
  if (guarded) out.write("\xEF\xBB\xBF");  // how a spreadsheet knows the text is UTF-8
  if (format != ExportFormat::json) {
    out.write(fieldNames(false, ",", ",") + "\r\n");
  } else {
    out.write("[");
  }
  std::string json;
  while (const Selection* record = checked(records.next())) {
    if (format != ExportFormat::json) {
      out.wrote(writeCsvRecord(out.room(kCsvRecordMax), *record, guarded));
    } else {
      json = records.delivered() == 1 ? "\n  " : ",\n  ";
      appendJsonRecord(json, *record);
      out.write(json);
    }
    if (records.delivered() % 4096 == 0) progress.update(records.delivered());
  }
  if (format == ExportFormat::json) out.write(records.delivered() == 0 ? "]\n" : "\n]\n");
  out.flush();
}
