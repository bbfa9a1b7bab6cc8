// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import/import_notes.h"

#include "cli/import/row_texts.h"
#include "cli/terminal/terminal_text.h"
#include "storage/rules/entry_change_notes.h"
#include "storage/rules/entry_rules.h"
#include "storage/rules/record_fields.h"
#include "storage/rules/record_text.h"

namespace {

// Enough of a text to recognise it, and the whole of a stored one.
constexpr std::size_t kShown = 60;

}  // namespace

// The byte count in the message is the stored text's own size, and kShown limits only what is
// displayed, so a very long typed text is shown in part while the count stays exact.
std::string cutText(std::string_view text, std::string_view stored) {
  return "'" + messageText(text, kShown) + "' " + cutWords(stored.size()) + ", stored as '" +
         messageText(stored, kShown) + "'";
}

void noteChanges(const SheetRow& row, const RowTexts& texts, const EntryResult& entry,
                 const KindNote& note) {
  // A row the rules left alone ends here, before anything is counted or any text is made.
  if (!entry.changes.any()) return;
  const Selection& record = entry.record;
  // `what` is a callable so that its text is built only for a note that will be named. note.named
  // also counts, so it must be asked exactly once per note; asking again would use up the kind's
  // share twice.
  const auto say = [&](NoteKind kind, EntryField field, const auto& what) {
    if (note.named(kind)) note.note(texts.where(row, field) + ": " + what());
  };
  if (entry.changes[EntryField::title]) {
    say(NoteKind::title, EntryField::title,
        [&] { return cutText(texts.texts().title, record.titleText()); });
  }
  // A cut owner from --owner would give the same note for every row; ImportRows::take says it once
  // instead.
  if (entry.changes[EntryField::owner] && !texts.fromOption(EntryField::owner)) {
    say(NoteKind::owner, EntryField::owner,
        [&] { return cutText(texts.texts().owner, record.ownerText()); });
  }

  const EntryChanges& changes = entry.changes;
  // A length given as one text gets one note that covers all its parts. The return below keeps the
  // loop over the parts from reporting the same clamp again, part by part.
  if (texts.length()) {
    const std::string rules = lengthClampRules(changes);
    if (!rules.empty()) {
      // The parts as they were before the clamp, so that the note can set the length as read
      // beside the one stored.
      const auto typed = [&](EntryField part) {
        return static_cast<std::int32_t>(changes.beforeOf(part));
      };
      say(NoteKind::length, EntryField::hours, [&] {
        return "'" + messageText(texts.givenLength()) + "' is " +
               lengthText(typed(EntryField::hours), typed(EntryField::minutes),
                          typed(EntryField::seconds)) +
               ", stored as " + lengthText(record.getLength()) + " (" + rules + ")";
      });
    }
    return;
  }
  for (const EntryField part : kLengthParts) {
    if (changes[part]) {
      // Each part counts under its own kind, so a sheet full of clamped minutes does not use up
      // the named notes for hours.
      const NoteKind kind = part == EntryField::hours     ? NoteKind::hours
                            : part == EntryField::minutes ? NoteKind::minutes
                                                          : NoteKind::seconds;
      say(kind, part, [&] {
        return "'" + messageText(texts.texts()[part]) + "' stored as " +
               std::to_string(changes.afterOf(part)) + " (" + clampRule(part) + ")";
      });
    }
  }
}

namespace {

// 153818 as "153,818": not countText's digits, as a count of notes left unnamed runs to
// hundreds of thousands on a large import and is read at a glance.
std::string withCommas(std::uint64_t count) {
  std::string digits = std::to_string(count);
  // Going from the right keeps the positions still to come valid, since an insert moves only the
  // digits after it. "1234567" becomes "1234,567" at 7, then "1,234,567" at 4. With six digits the
  // loop stops at 3, so no comma leads.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

// `more` counts only the notes beyond those already named one by one, as ImportRows::finish works
// it out.
std::string moreNotes(NoteKind kind, std::uint64_t more) {
  const std::string count = withCommas(more) + " more ";
  switch (kind) {
    case NoteKind::date:
      return count + "dates; the year of each date is stored";
    case NoteKind::title:
      return count + "titles " + cutRule(EntryField::title);
    case NoteKind::owner:
      return count + "owners " + cutRule(EntryField::owner);
    case NoteKind::length:
      return count + "lengths with a part above its range, stored with 0 for it";
    case NoteKind::hours:
      return count + "hours stored as 0 (" + clampRule(EntryField::hours) + ")";
    case NoteKind::minutes:
      return count + "minutes stored as 0 (" + clampRule(EntryField::minutes) + ")";
    case NoteKind::seconds:
      return count + "seconds stored as 0 (" + clampRule(EntryField::seconds) + ")";
    case NoteKind::emptyLength:
      return count + "empty lengths stored as 0:00:00";
    case NoteKind::emptyPart:
      return count + "empty hours, minutes or seconds stored as 0";
  }
  return count + "notes";
}
