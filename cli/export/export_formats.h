// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// `export` as CSV or JSON: every whole record of a file, as a CSV with a header row of the
// fields' names (cli/export/csv_export.h) or a JSON array of objects (cli/export/json_export.h).
// The workbook is cli/export/xlsx_export.h.
#pragma once

#include "cli/export/csv_export.h"
#include "cli/export/json_export.h"

class Output;
class RecordReader;

// `spreadsheetCsv` is CSV for a spreadsheet to open: a UTF-8 byte order mark first, and every
// text that a spreadsheet would take for a formula guarded (cli/sheets/spreadsheet_text.h).
enum class ExportFormat { csv, spreadsheetCsv, json };

// exportCsv or exportJson, as `format` says.
void exportRecords(RecordReader& records, Output& out, ExportFormat format);
