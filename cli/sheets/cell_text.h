// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A spreadsheet cell's value as the text an import reads, whichever workbook holds it: a number
// in decimal (1979, not 1979.0), a date as YYYY-MM-DD, a time of day or a duration as H:MM:SS.
// What a number means is told by its number format (NumberKind), which only the workbook knows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `text`, all of it, as a number in the C locale's decimal form; nothing for any other text.
std::optional<double> numberIn(std::string_view text);

// The shortest decimal that reads back as `value`; a whole number without a fraction.
std::string numberText(double value);

// A sheet's date serial, days from 1899-12-30 (day 0; its fraction the time of day, dropped),
// as YYYY-MM-DD in the proleptic Gregorian calendar.
std::string dateText(double days);

// A count of seconds as H:MM:SS, the hours unbounded (storage/rules/record_text.h's
// lengthTextOfSeconds).
std::string durationText(long long seconds);

// A fraction of a day (a sheet's time or duration, its sign dropped) as H:MM:SS, to the nearest
// second.
std::string timeText(double days);

// An OpenDocument duration, PT2H2M0S (each part maybe with a fraction), as H:MM:SS; nothing for
// a text of any other form.
std::optional<std::string> isoDurationText(std::string_view text);

// What a number format makes of a number: a date, a time of day or duration, or a number.
enum class NumberKind { number, date, time };

// The kind of one of Office Open XML's built-in number formats, by its id (14 a date, 21 a time).
NumberKind kindOfBuiltInFormat(int id);

// The kind of a format code ("yyyy-mm-dd", "[h]:mm"), by its letters outside quotes, escapes and
// [colour] sections: with y or d a date, with h or s (or [h], [mm]) a time, else a number.
NumberKind kindOfFormatCode(std::string_view code);
