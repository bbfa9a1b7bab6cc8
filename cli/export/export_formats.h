// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// `export`: every whole record, numbers as stored and texts by displayText (UTF-8 as it is, other
// bytes as Latin-1 in UTF-8), as CSV by RFC 4180 or as a JSON array of objects, both with the
// fields' names (storage/rules/record_fields.h) in the record's order. A record with no finding
// (record_findings.h) imports back byte for byte; a Latin-1 text comes back in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/record/selection.h"
#include "storage/rules/record_text.h"

class Output;
class RecordReader;

// `spreadsheetCsv` is CSV for a spreadsheet to open: a UTF-8 byte order mark first, and every
// text that a spreadsheet would take for a formula guarded (spreadsheet_text.h).
enum class ExportFormat { csv, spreadsheetCsv, json };

// The most bytes one CSV line can take: a text byte becomes at most two (a Latin-1 byte in UTF-8,
// or a doubled quote), each text may be quoted and guarded (spreadsheet_text.h), a number takes at
// most kInt32TextMax, and five commas and CR LF separate them.
inline constexpr std::size_t kCsvRecordMax =
    2 * (Selection::kTitleField + Selection::kOwnerField) + 2 * 3 + 4 * kInt32TextMax + 5 + 2;

// One record as one CSV line, ended by CR LF, written at `out`; returns the end. `guarded`: for
// a spreadsheet.
char* writeCsvRecord(char* out, const Selection& record, bool guarded = false);
void appendCsvRecord(std::string& out, const Selection& record);
// A record's text field as a JSON string, quotes included, by displayText.
void appendJsonText(std::string& out, std::string_view field);
// One record as a JSON object on one line, with no separator.
void appendJsonRecord(std::string& out, const Selection& record);

void exportRecords(RecordReader& records, Output& out, ExportFormat format);
