// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A record as a JSON object, keyed by the fields' names (storage/rules/record_fields.h) in the
// record's order: numbers as stored, texts by displayText (UTF-8 as it is, other bytes as
// Latin-1 in UTF-8), escaped as JSON needs. The companion's import reads it back
// (cli/sheets/json_rows.h).
#pragma once

#include <string>
#include <string_view>

#include "storage/record/selection.h"

class Output;
class RecordReader;

// A record's text field as a JSON string, quotes included, appended to `out`.
void appendJsonText(std::string& out, std::string_view field);
// One record as a JSON object on one line, with no separator, appended to `out`.
void appendJsonRecord(std::string& out, const Selection& record);

// Writes every record `records` delivers to `out` as a JSON array of objects, one a line, and
// flushes it. Shows progress on a terminal. Throws CliError for a record that cannot be read and
// an output that cannot be written.
void exportJson(RecordReader& records, Output& out);
