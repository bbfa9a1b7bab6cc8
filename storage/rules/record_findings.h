// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

// A stored record judged by the entry rules: what about it they could not have made.
#pragma once

#include <string>
#include <vector>

class Selection;

// One sentence for each thing about `record` that no entry by the entry rules (entry_rules.h)
// gives: a damaged text block in the words of damageOf (storage/rules/record_shape.h), else an
// empty title or owner (the all-zero block a crashed disk leaves, say) or bytes after its first
// zero byte; lower-case letters, a text that is not UTF-8 (what the entry window and the
// companion's import take in is UTF-8), and a length component above its range. Empty for every
// record the rules can make, negative lengths and any year included. Texts are judged on the bytes
// of the field, not as shown.
std::vector<std::string> findingsOf(const Selection& record);
