// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Where a record's text field is cut: never inside a UTF-8 character.
#pragma once

#include <cstddef>

// How many of the first `limit` bytes of `text` (which has more) to keep so that no UTF-8
// character is cut in two: the limit, or the start of the character it falls inside. Bytes that
// are not UTF-8 there are read by their lead bytes alone, as a writer of the record always has.
std::size_t utf8CutPoint(const char* text, std::size_t limit);
