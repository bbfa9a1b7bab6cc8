// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A record as one CSV line by RFC 4180: the fields in the record's order (storage/rules/
// record_fields.h), numbers as stored, texts by displayText (UTF-8 as it is, other bytes as
// Latin-1 in UTF-8), quoted where RFC 4180 needs it and where blanks at either end would be
// trimmed by a reader. A record with no finding imports back byte for byte.
#pragma once

#include <cstddef>
#include <string>

#include "storage/record/selection.h"
#include "storage/rules/record_text.h"

class Output;
class RecordReader;

// The most bytes one CSV line can take: a text byte becomes at most two (a Latin-1 byte in UTF-8,
// or a doubled quote), each text may be quoted and guarded (spreadsheet_text.h), a number takes at
// most kInt32TextMax, and five commas and CR LF separate them.
inline constexpr std::size_t kCsvRecordMax =
    2 * (Selection::kTitleField + Selection::kOwnerField) + 2 * 3 + 4 * kInt32TextMax + 5 + 2;

// One record as one CSV line, ended by CR LF, written at `out`, which has room for
// kCsvRecordMax bytes; returns the end. `guarded`: every text a spreadsheet would take for a
// formula guarded (cli/sheets/spreadsheet_text.h).
char* writeCsvRecord(char* out, const Selection& record, bool guarded = false);
// The same line appended to `out`.
void appendCsvRecord(std::string& out, const Selection& record);

// Writes every record `records` delivers to `out` as CSV under a header row of the fields'
// names, and flushes it; `forSpreadsheet` puts a UTF-8 byte order mark first and guards the
// texts. Shows progress on a terminal. Throws CliError for a record that cannot be read and an
// output that cannot be written.
void exportCsv(RecordReader& records, Output& out, bool forSpreadsheet);
