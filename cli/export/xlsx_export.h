// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `export --format xlsx`: every whole record as one row of a workbook (libxlsxwriter), under a
// header row with the columns of a CSV export, frozen and filtered. Title and owner are text
// cells, which a sheet never takes for a date, a number, a truth value or a formula; the length's
// parts and the year are numbers. A workbook opened and saved by a spreadsheet imports back to
// the same records.
#pragma once

class Output;
class RecordReader;

// Writes the workbook to `out`, which must not be a terminal. Throws CliError.
void exportXlsx(RecordReader& records, Output& out, bool outIsTerminal);
