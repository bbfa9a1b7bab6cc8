// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/export/export_formats.h"

void exportRecords(RecordReader& records, Output& out, ExportFormat format) {
  if (format == ExportFormat::json) {
    exportJson(records, out);
  } else {
    exportCsv(records, out, format == ExportFormat::spreadsheetCsv);
  }
}
