// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/import_notes.h"

#include "cli/csv_reader.h"
#include "cli/integer_text.h"
#include "cli/record_text.h"
#include "cli/row_texts.h"
#include "cli/terminal_text.h"
#include "storage/selection.h"

namespace {

// Enough of a text to recognise it, and the whole of a stored one.
constexpr std::size_t kShown = 60;

const char* clampRule(RowTexts::Text part) {
  return part == RowTexts::hours     ? "an hour above 23 becomes 0"
         : part == RowTexts::minutes ? "a minute above 59 becomes 0"
                                     : "a second above 59 becomes 0";
}

}  // namespace

std::string cutText(std::string_view text, std::string_view stored) {
  return "'" + messageText(text, kShown) + "' cut to " + std::to_string(stored.size()) +
         " bytes, stored as '" + messageText(stored, kShown) + "'";
}

void noteChanges(const std::string& csvName, const CsvRow& row, const RowTexts& texts,
                 const Selection& record, const ImportNote& note) {
  const auto say = [&](RowTexts::Text which, const std::string& what) {
    note(csvName + ": line " + std::to_string(row.line) + ", column " +
         texts.columnName(texts.fieldOf(which)) + ": " + what);
  };
  const std::pair<RowTexts::Text, std::string_view> stored[] = {
      {RowTexts::title, record.titleText()}, {RowTexts::owner, record.ownerText()}};
  for (const auto& [which, kept] : stored) {
    if (which == RowTexts::owner && texts.fieldOf(which) != ImportField::owner) continue;
    // Upper-casing keeps the length: a shorter text is a cut one.
    if (kept.size() < texts.text(which).size()) say(which, cutText(texts.text(which), kept));
  }

  const Duration length = record.getLength();
  const std::int32_t kept[] = {length.getHours(), length.getMinutes(), length.getSeconds()};
  const RowTexts::Text parts[] = {RowTexts::hours, RowTexts::minutes, RowTexts::seconds};
  if (const auto& given = texts.length()) {
    // The carry leaves minutes and seconds in range: only the hours can be too many.
    if (given->hours != kept[0]) {
      say(RowTexts::hours, "'" + messageText(texts.givenLength()) + "' is " +
                               lengthText(given->hours, given->minutes, given->seconds) +
                               ", stored as " + lengthText(length) + " (" +
                               clampRule(RowTexts::hours) + ")");
    }
    return;
  }
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::int32_t> given = parseInt32(texts.text(parts[i]));
    if (given && *given != kept[i]) {
      say(parts[i], "'" + messageText(texts.text(parts[i])) + "' stored as " +
                        std::to_string(kept[i]) + " (" + clampRule(parts[i]) + ")");
    }
  }
}
