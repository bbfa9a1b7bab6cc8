// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_notes.h"

#include "cli/row_texts.h"
#include "cli/terminal_text.h"
#include "rules/entry_change_notes.h"
#include "rules/entry_rules.h"
#include "rules/record_text.h"

namespace {

// Enough of a text to recognise it, and the whole of a stored one.
constexpr std::size_t kShown = 60;

}  // namespace

std::string cutText(std::string_view text, std::string_view stored) {
  return "'" + messageText(text, kShown) + "' " + cutWords(stored.size()) + ", stored as '" +
         messageText(stored, kShown) + "'";
}

// Gives `note` one message for each change it reports, in the order title, owner, length, each
// starting with the place of the field in the row. An entry stored unchanged gives none.
void noteChanges(const CsvRow& row, const RowTexts& texts, const EntryResult& entry,
                 const ImportNote& note) {
  if (!entry.changes.any()) return;
  const Selection& record = entry.record;
  const auto say = [&](EntryField field, const std::string& what) {
    note(texts.where(row, field) + ": " + what);
  };
  if (entry.changes[EntryField::title]) {
    say(EntryField::title, cutText(texts.texts().title, record.titleText()));
  }
  // An owner from the option is no text of this row, and its note would come again with every row.
  if (entry.changes[EntryField::owner] && !texts.fromOption(EntryField::owner)) {
    say(EntryField::owner, cutText(texts.texts().owner, record.ownerText()));
  }

  const EntryChanges& changes = entry.changes;
  if (texts.length()) {
    const std::string rules = lengthClampRules(changes);
    if (!rules.empty()) {
      const auto typed = [&](EntryField part) {
        return static_cast<std::int32_t>(changes.beforeOf(part));
      };
      // The length before clamping is put together from its three parts, to stand beside the
      // stored one. A whole length is not among the record's fields, so the note is placed by the
      // hours.
      say(EntryField::hours, "'" + messageText(texts.givenLength()) + "' is " +
                                 lengthText(typed(EntryField::hours), typed(EntryField::minutes),
                                            typed(EntryField::seconds)) +
                                 ", stored as " + lengthText(record.getLength()) + " (" + rules +
                                 ")");
    }
    // A length given whole is done here; going on would note its clamped parts a second time, one
    // by one.
    return;
  }
  for (const EntryField part : kLengthParts) {
    if (changes[part]) {
      say(part, "'" + messageText(texts.texts()[part]) + "' stored as " +
                    std::to_string(changes.afterOf(part)) + " (" + clampRule(part) + ")");
    }
  }
}
