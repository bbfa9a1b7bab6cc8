// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/entry_change_notes.h"

#include <cstdint>
#include <utility>

#include "storage/duration.h"
#include "storage/selection.h"

// Turns the flags of changed fields into notes, the two texts first and then the parts of the
// length, with the limits taken from the storage classes; no flag set gives an empty list.
std::vector<std::string> entryChangeNotes(const EntryChanges& changes) {
  std::vector<std::string> notes;
  if (changes[EntryField::title]) {
    notes.push_back("the title cut to " + std::to_string(Selection::kTitleMax) + " bytes");
  }
  if (changes[EntryField::owner]) {
    notes.push_back("the owner cut to " + std::to_string(Selection::kOwnerMax) + " bytes");
  }
  // The order here is the order of the notes, and each limit must stand beside its own part, as
  // the loop prints the two together.
  const std::pair<EntryField, std::int32_t> parts[] = {
      {EntryField::hours, Duration::kHoursMax},
      {EntryField::minutes, Duration::kMinutesMax},
      {EntryField::seconds, Duration::kSecondsMax}};
  for (const auto& [part, most] : parts) {
    if (changes[part]) {
      notes.push_back(std::string(nameOf(part)) + " above " + std::to_string(most) +
                      " stored as 0");
    }
  }
  return notes;
}
