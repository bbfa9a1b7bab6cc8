// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The entry window's integer rule as a table, so that every implementation of it is held to the
// same cases.
#pragma once

#include <climits>

namespace integer_text_cases {

struct Accepted {
  const char* text;
  int value;
};

inline constexpr Accepted kAccepted[] = {
    {"0", 0},   {"1979", 1979},          {"-1999", -1999},         {"+7", 7},
    {"007", 7}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"-0", 0},
};

inline constexpr const char* kRejected[] = {
    "",             // empty
    " ",            // a blank counts as text, and is no number
    " 12",          // blanks around the digits
    "12 ",          //
    "\t12",         //
    "abc",          //
    "12a",          // trailing garbage
    "+",            // a sign alone
    "-",            //
    "--1",          // two signs
    "+-1",          //
    "1.5",          // not an integer
    "1e3",          //
    "0x10",         // no other notation
    "2147483648",   // just out of range
    "-2147483649",  //
    "99999999999999999999999",
    "\xD9\xA3",  // a digit of another script
};

}  // namespace integer_text_cases
