// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_notes.h"

#include "cli/row_texts.h"
#include "cli/terminal_text.h"
#include "rules/entry_rules.h"
#include "rules/record_text.h"

namespace {

// Enough of a text to recognise it, and the whole of a stored one.
constexpr std::size_t kShown = 60;

std::string clampRule(EntryField part) {
  const std::int32_t most = part == EntryField::hours     ? Duration::kHoursMax
                            : part == EntryField::minutes ? Duration::kMinutesMax
                                                          : Duration::kSecondsMax;
  const char* unit = part == EntryField::hours     ? "an hour"
                     : part == EntryField::minutes ? "a minute"
                                                   : "a second";
  return std::string(unit) + " above " + std::to_string(most) + " becomes 0";
}

}  // namespace

std::string cutText(std::string_view text, std::string_view stored) {
  return "'" + messageText(text, kShown) + "' cut to " + std::to_string(stored.size()) +
         " bytes, stored as '" + messageText(stored, kShown) + "'";
}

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
  if (entry.changes[EntryField::owner] && !texts.fromOption(EntryField::owner)) {
    say(EntryField::owner, cutText(texts.texts().owner, record.ownerText()));
  }

  const Duration length = record.getLength();
  if (const auto& given = texts.length()) {
    std::string rules;
    for (const EntryField part : {EntryField::hours, EntryField::minutes, EntryField::seconds}) {
      if (entry.changes[part]) rules += (rules.empty() ? "" : ", ") + clampRule(part);
    }
    if (!rules.empty()) {
      say(EntryField::hours, "'" + messageText(texts.givenLength()) + "' is " +
                                 lengthText(given->hours, given->minutes, given->seconds) +
                                 ", stored as " + lengthText(length) + " (" + rules + ")");
    }
    return;
  }
  const std::pair<EntryField, std::int32_t> parts[] = {{EntryField::hours, length.getHours()},
                                                       {EntryField::minutes, length.getMinutes()},
                                                       {EntryField::seconds, length.getSeconds()}};
  for (const auto& [part, stored] : parts) {
    if (entry.changes[part]) {
      say(part, "'" + messageText(texts.texts()[part]) + "' stored as " + std::to_string(stored) +
                    " (" + clampRule(part) + ")");
    }
  }
}
