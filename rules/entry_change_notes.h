// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// What the entry rules stored otherwise than typed, in words for the user: "the title cut to 38
// bytes", "hours above 23 stored as 0", one note per field changed, in the rules' order.
#pragma once

#include <string>
#include <vector>

#include "rules/entry_rules.h"

std::vector<std::string> entryChangeNotes(const EntryChanges& changes);
