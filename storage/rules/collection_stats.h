// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The totals of a collection, or of the part of it a search finds: how many videos, their total
// and average length, the longest and the shortest, and the count and length per owner and per
// decade. For the catalogue's status bar and the companion's `stats` alike.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "storage/record/selection.h"

struct LengthTotal {
  std::uint64_t videos = 0;
  std::int64_t seconds = 0;

  void add(const Selection& record);
  // Rounded to the nearest second; 0 for no videos.
  std::int64_t averageSeconds() const;
};

struct OwnerTotal {
  std::string owner;  // as displayText shows it
  LengthTotal total;
};

struct DecadeTotal {
  std::int32_t decade;  // its first year: 1990 for 1990 to 1999, -10 for -10 to -1
  LengthTotal total;
};

// One video found by a total: its number in the file (from 1), its length in seconds, itself.
struct NumberedVideo {
  std::uint64_t number = 0;  // 0 when there is none
  std::int64_t seconds = 0;
  Selection record;
};

struct CollectionStats {
  LengthTotal all;
  NumberedVideo longest, shortest;   // the first in the file of equal ones
  std::vector<OwnerTotal> owners;    // by folded owner (owners that differ only in case or
                                     // accents count as one, by the spelling met first)
  std::vector<DecadeTotal> decades;  // from the earliest
};

// Adds up the videos handed to it, one by one.
class StatsTally {
 public:
  void add(const Selection& record, std::uint64_t number);
  CollectionStats result() const;

 private:
  CollectionStats stats_;
  std::map<std::string, OwnerTotal> owners_;  // by folded owner
  std::map<std::int32_t, LengthTotal> decades_;
};

// The first year of the decade `year` falls in, counted down: 1990 for 1995, -10 for -5.
std::int32_t decadeOf(std::int32_t year);

// "3 days, 4 hours, 5 minutes" (seconds left out, a part of 0 too, "0 minutes" for less than a
// minute): a total length as a person says it. A negative total (records with negative parts)
// is said with a minus first.
std::string lengthInWords(std::int64_t seconds);
