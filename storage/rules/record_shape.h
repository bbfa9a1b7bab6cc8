// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// What a record of ours may hold, said once for the recognition of a record file, its torn-tail
// rule, `check`, `repair` and every reader that names a damaged record.
//
// Every writer of ours fills a record with Selection::set on a fresh record: each text block is
// its text (at most 38 bytes of title, 49 of owner, any byte but zero, no lower-case ASCII
// letter; the entry rules let no text be empty, set() itself does) and then zero bytes to the
// block's end. That is the evidence a record file is judged
// by (isWrittenRecord). A record is damaged when a text block does not end in the zero bytes the
// format keeps there (bytes 38-39 of the title, 49-51 of the owner): a flipped bit, a block
// another tool wrote. Its text is still read by the format's rule, up to its first zero byte and
// never past its block, and `repair` mends it with the least change (repairRecord).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/record/selection.h"
#include "storage/rules/record_fields.h"

// Whether a text block of `record` lacks its zero bytes at the end: bytes 38 and 39 of the
// title, 49 to 51 of the owner. Five byte loads, as every reader asks it of every record.
inline bool isDamaged(const Selection& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  return (bytes[Selection::kTitleAt + 38] | bytes[Selection::kTitleAt + 39] |
          bytes[Selection::kOwnerAt + 49] | bytes[Selection::kOwnerAt + 50] |
          bytes[Selection::kOwnerAt + 51]) != 0;
}
static_assert(Selection::kTitleMax == 38 && Selection::kTitleField == 40 &&
              Selection::kOwnerMax == 49 && Selection::kOwnerField == 52);

// What is wrong with each damaged text block of `record`, in plain words, title first: "the
// title does not end inside its 40 bytes" (no zero byte in it at all), "the title is longer than
// 38 bytes" (its first zero byte is its last), "the title block does not end in its 2 zero
// bytes" (the text ends in time, odd bytes after it). Empty for a record that is not damaged.
std::vector<std::string> damageOf(const Selection& record);
// The same for one text field (EntryField::title or owner): nothing when its block is whole.
std::optional<std::string> damageOf(const Selection& record, EntryField textField);

// Whether `record` is as set() makes one: each text at most its most bytes long, then zero
// bytes to its block's end, and not both texts empty. A block of zeros, text in UTF-16 or
// UTF-32 and most of any other file cut into 108-byte pieces are not.
bool isWrittenRecord(const Selection& record);

// Whether `record` holds no text at all (its title and owner blocks are all zero bytes), which
// tells nothing of what a file is: zero bytes where a crash lengthened the file before its data
// reached the disk, say.
bool holdsNoText(const Selection& record);

// Whether every one of `bytes` is zero (true for none): a block's fill, a file of nothing else.
inline bool allZero(std::string_view bytes) {
  return bytes.find_first_not_of('\0') == std::string_view::npos;
}

// One text field that repairRecord changed, with its text before and after (each read up to its
// first zero byte, never past its block).
struct RepairedField {
  EntryField field;
  std::string before, after;
};

// Makes each damaged text block of `record` whole with the least change: the block keeps its
// first 38 (title) or 49 (owner) bytes and the rest become zero; where that cuts the text, a
// UTF-8 character cut short at its new end is dropped too. Nothing else changes. Returns the
// fields changed (none for a record that is not damaged).
std::vector<RepairedField> repairRecord(Selection& record);
// Whether repairRecord would leave `record` as set() writes one (isWrittenRecord): the same
// mend, without the words for it.
bool mendsToWrittenRecord(Selection record);

// Whether the `tail.size()` bytes after a file's last whole record (fewer than 108) can only be a
// record of ours cut short, which a writer may drop: nothing when they are all zero (a crash that
// lengthened the file before its data reached the disk) or the start of what set() writes: a
// title of 1 to 38 bytes then zeros to its block's end, an owner likewise (a text the tail's end
// cuts short may end in a cut-short UTF-8 character), each UTF-8 with no lower-case ASCII
// letter, then hours at most 23, minutes and seconds at most 59 as far as they are there. Else
// what gave it away: "the title has lower-case letters".
std::optional<std::string> tailFault(std::string_view tail);
