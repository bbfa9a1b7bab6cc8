// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The key a text is found and sorted by: the record's bytes as a user reads them (displayText),
// with case and accents taken away, so that "amelie" finds "AMéLIE" and "Straße" sorts with
// "STRASSE". The case is folded (ICU's full folding: "ß" is "ss"), compatibility forms are
// unfolded (NFKD: "ﬁ" is "fi") and the combining marks dropped. A letter with no mark to take
// away stays itself: "æ" is not "ae", nor "ł" "l".
#pragma once

#include <string>
#include <string_view>

// Appends the key of `bytes` (a record's field, or a text a user typed) to `out`, in UTF-8.
void appendFolded(std::string& out, std::string_view bytes);
std::string foldedText(std::string_view bytes);
