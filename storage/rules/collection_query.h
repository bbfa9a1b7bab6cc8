// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Which videos of a collection a search finds, for the catalogue's filter and the companion's
// `find` alike: a text in the title or the owner, ignoring case and accents (text_folding.h), an
// owner, and ranges of the year made and of the length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/record/duration.h"
#include "storage/rules/length_seconds.h"
#include "storage/rules/text_folding.h"

class Selection;

// Both ends belong to the range; an end not given is open.
struct ValueRange {
  std::optional<std::int64_t> least, most;

  bool contains(std::int64_t value) const {
    return (!least || value >= *least) && (!most || value <= *most);
  }
  bool open() const { return !least && !most; }
};

// The ends of a range of lengths in seconds, taken at the precision they are written in, as a
// range of years takes its last year whole: an end in whole minutes holds that whole minute (to
// 90 minutes holds 1:30:59; from 90 begins at 1:30:00), an end written to the second is that
// second. The catalogue's boxes and `find --length` both read their ends by it.
enum class LengthPrecision { minutes, seconds };
constexpr std::int64_t lengthRangeLeast(std::int64_t seconds, LengthPrecision) {
  return seconds;
}
constexpr std::int64_t lengthRangeMost(std::int64_t seconds, LengthPrecision precision) {
  return precision == LengthPrecision::minutes ? seconds + 59 : seconds;
}

struct CollectionQuery {
  std::string text;   // found in the title or in the owner; empty finds every video
  std::string owner;  // found in the owner; empty finds every video
  ValueRange years;
  ValueRange lengths;  // in seconds
};

class RecordMatcher {
 public:
  explicit RecordMatcher(const CollectionQuery& query);

  bool matches(const Selection& record) const;
  // The same, with the keys of its title and owner already made (CollectionKeys).
  bool matches(const Selection& record, std::string_view title, std::string_view owner) const;
  // Appends to `out`, in order, the index of each of `records` it finds; `keys` holds their
  // keys.
  void findIn(std::span<const Selection> records, const CollectionKeys& keys,
              std::vector<std::uint32_t>& out) const;
  // True when no video can fail it: nothing to search for.
  bool findsEverything() const {
    return text_.empty() && owner_.empty() && years_.open() && lengths_.open();
  }

 private:
  std::string text_, owner_;  // folded
  ValueRange years_, lengths_;
  bool ranges(const Selection& record) const;
};
