// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The names a column of a sheet to import goes by, field by field, beside the field's own
// (fieldName): those other programs and other languages give it, the English ones a message
// lists, the parts of a name that show a column means the field, and the units a name may carry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/import/import_columns.h"

// The names other programs give `field`, as headerKey() makes them: in English, German, French,
// Spanish, Italian and Dutch, as a sheet of one's own is often headed in one's own language, and
// as collection managers and film sites head their exports; in the order they are tried.
const std::vector<std::string_view>& otherNamesOf(ImportField field);

// "Title, Name, Film or Movie": how a message lists the English names of `field`, its own first.
std::string knownNames(ImportField field);

// Parts of names that show a column means `field`, though its header is none of its names: a
// column left out with one of them, for a field without a column, is refused rather than lost.
// One that begins with a blank must begin a word ("Playing time in min", not "Admin").
const std::vector<std::string_view>& lookAlikeOf(ImportField field);

// A unit after a name, in parentheses or brackets, as headerKey() makes it: "min", "mins",
// "h:mm"... ("Runtime (mins)" is the runtime).
bool isUnitName(std::string_view unit);
