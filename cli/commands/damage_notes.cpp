// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/commands/damage_notes.h"

#include <iostream>

#include "cli/terminal/swapped_names.h"
#include "storage/file/record_reader.h"
#include "storage/rules/count_text.h"
#include "storage/rules/record_shape.h"

// Counts the damaged records a reader meets while another job reads them, and tells the user on
// standard error. The callback that watch() sets holds `this`, so the object must stay in place as
// long as the reader delivers records. finish() uses the count it leaves and belongs after the
// last record.
std::string repairCommand(const std::string& file) {
  return commandLine({"video-records-cli", "repair", file});
}

void DamageNotes::watch(RecordReader& records) {
  records.onDamaged([this](std::uint64_t number, const Selection& record) {
    // Counted before the test, so the count runs on: 53 damaged records give 50 named and "3
    // more".
    if (++damaged_ > kMostNamed) return;
    std::string words;
    for (const std::string& damage : damageOf(record))
      words += (words.empty() ? "" : "; ") + damage;
    std::cerr << "video-records-cli: " << file_ << ": record " << number << ": " << words << '\n';
  });
}

void DamageNotes::finish() const {
  if (damaged_ == 0) return;
  if (damaged_ > kMostNamed) {
    std::cerr << "video-records-cli: " << file_ << ": and " << damaged_ - kMostNamed
              << " more damaged records\n";
  }
  std::cerr << "video-records-cli: " << file_ << ": "
            << countText(damaged_, "damaged record", "damaged records")
            << ", shown as far as it can be read; `" << repairCommand(file_) << "` makes "
            << (damaged_ == 1 ? "it" : "them") << " whole\n";
}
