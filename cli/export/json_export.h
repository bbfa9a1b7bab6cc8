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

// A record's text field as a JSON string, quotes included, appended to `out`.
void appendJsonText(std::string& out, std::string_view field);
// One record as a JSON object on one line, with no separator, appended to `out`.
void appendJsonRecord(std::string& out, const Selection& record);
