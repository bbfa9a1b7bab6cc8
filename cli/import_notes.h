// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// What the entry rules changed in a row on its way into a record, said to the user so that
// nothing changes unseen: a clamped hour, minute or second, a text cut to its field.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class RowTexts;
struct CsvRow;
struct EntryResult;

// Takes one line of text, without the program's name or a line end.
using ImportNote = std::function<void(const std::string&)>;

// Names on `note`, one line each, every value of `texts` (taken from `row`) that `entry` (the
// rules' result for them) marks as changed. The owner given by --owner is left out: the caller
// names its cut once.
void noteChanges(const CsvRow& row, const RowTexts& texts, const EntryResult& entry,
                 const ImportNote& note);

// "'TEXT' cut to N bytes, stored as 'STORED'", for a text longer than its field.
std::string cutText(std::string_view text, std::string_view stored);
