// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// What the entry rules changed in a row on its way into a record, said to the user so that
// nothing changes unseen: a clamped hour, minute or second, a text cut to its field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class RowTexts;
struct SheetRow;
struct EntryResult;

// Takes one line of text, without the program's name or a line end.
using ImportNote = std::function<void(const std::string&)>;

// The kinds of note a row may give, each of which a large sheet may give for many rows.
enum class NoteKind { date, title, owner, length, hours, minutes, seconds, emptyLength, emptyPart };
inline constexpr std::size_t kNoteKinds = 9;
// Takes the notes of the kinds above: `named` counts each and says whether it is to be named (its
// text is made only then), `note` takes those named.
struct KindNote {
  std::function<bool(NoteKind)> named;
  ImportNote note;
};

// Names on `note`, one line each, every value of `texts` (taken from `row`) that `entry` (the
// rules' result for them) marks as changed. The owner given by --owner is left out: the caller
// names its cut once.
void noteChanges(const SheetRow& row, const RowTexts& texts, const EntryResult& entry,
                 const KindNote& note);

// The line that sums up `more` notes of a kind not named one by one: "153,818 more titles cut to
// 38 bytes".
std::string moreNotes(NoteKind kind, std::uint64_t more);

// "'TEXT' cut to N bytes, stored as 'STORED'", for a text longer than its field.
std::string cutText(std::string_view text, std::string_view stored);
