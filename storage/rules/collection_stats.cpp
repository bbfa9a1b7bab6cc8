// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/collection_stats.h"

#include "storage/record/selection.h"
#include "storage/rules/collection_query.h"
#include "storage/rules/count_text.h"
#include "storage/rules/display_text.h"
#include "storage/rules/text_folding.h"

void LengthTotal::add(const Selection& record) {
  ++videos;
  seconds += secondsOf(record.getLength());
}

std::int64_t LengthTotal::averageSeconds() const {
  if (videos == 0) return 0;
  const auto count = static_cast<std::int64_t>(videos);
  const std::int64_t half = (seconds < 0 ? -count : count) / 2;
  return (seconds + half) / count;
}

std::int32_t decadeOf(std::int32_t year) {
  // Down to the decade, below zero too: -1 lies in the decade from -10.
  const std::int64_t decade = (std::int64_t{year} - (year < 0 ? 9 : 0)) / 10 * 10;
  return static_cast<std::int32_t>(decade);
}

void StatsTally::add(const Selection& record, std::uint64_t number) {
  stats_.all.add(record);
  const std::int64_t seconds = secondsOf(record.getLength());
  if (stats_.longest.number == 0 || seconds > stats_.longest.seconds) {
    stats_.longest = {number, seconds, record};
  }
  if (stats_.shortest.number == 0 || seconds < stats_.shortest.seconds) {
    stats_.shortest = {number, seconds, record};
  }
  OwnerTotal& owner = owners_[foldedText(record.ownerText())];
  if (owner.total.videos == 0) owner.owner = displayText(record.ownerText());
  owner.total.add(record);
  decades_[decadeOf(record.getYear())].add(record);
}

CollectionStats StatsTally::result() const {
  CollectionStats stats = stats_;
  for (const auto& [key, owner] : owners_) stats.owners.push_back(owner);
  for (const auto& [decade, total] : decades_) stats.decades.push_back({decade, total});
  return stats;
}

std::string lengthInWords(std::int64_t seconds) {
  std::string words = seconds < 0 ? "-" : "";
  // In unsigned arithmetic, so that the most negative total has a size too.
  const std::uint64_t left =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  const std::uint64_t days = left / 86400, hours = left % 86400 / 3600, minutes = left % 3600 / 60;
  bool first = true;
  const auto part = [&](std::uint64_t value, const char* unit, bool always) {
    if (value == 0 && !always) return;
    if (!first) words += ", ";
    first = false;
    words += countText(value, unit, std::string(unit) + "s");
  };
  part(days, "day", false);
  part(hours, "hour", false);
  part(minutes, "minute", days == 0 && hours == 0);
  return words;
}
