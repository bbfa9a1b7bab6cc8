// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// What the entry rules stored otherwise than typed, in words for the user, for every front end
// (the catalogue's dialog, the companion's edit and import). The names and limits come from the
// field table, the values from the rules' own before and after. A clamp is worded two ways: as
// a note of its own (entryChangeNotes) and as a rule beside the value it changed (clampRule).
#pragma once

#include <string>
#include <vector>

#include "storage/rules/entry_rules.h"

// One note per field changed, in the rules' order: "the title cut to 38 bytes", "hours above 23
// stored as 0".
std::vector<std::string> entryChangeNotes(const EntryChanges& changes);

// The rule that made a length part 0, as a note beside the value it changed: "a minute above 59
// becomes 0".
std::string clampRule(EntryField part);
// The rules that made the parts of one length 0, joined: "an hour above 23 becomes 0, a minute
// above 59 becomes 0". Empty when none did.
std::string lengthClampRules(const EntryChanges& changes);
