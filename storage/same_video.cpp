// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/same_video.h"

#include <cstring>
#include <string_view>

#include "storage/selection.h"

namespace {

// Tells whether two records are the same video and finds repeats among many without comparing
// every pair. sameVideo() compares the fields themselves, while videoDigest() folds them through
// mix() into one number. VideoPlaces keeps those digests in an open-addressed table, where
// firstPlace() looks up and inserts in one pass. A repeat found there rests on the digest alone;
// sameVideo() gives the exact answer.
constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9;
  x ^= x >> 27;
  x *= 0x94D049BB133111EB;
  return x ^ (x >> 31);
}

// A text eight bytes at a time, the last word zero-filled, ended by its size so that "A" and
// "A\0" as parts of two texts cannot meet.
std::uint64_t mixText(std::uint64_t digest, std::string_view text) {
  // Eleven bytes make one whole word here and leave three for the last.
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    digest = mix(digest ^ word);
  }
  std::uint64_t last = 0;
  std::memcpy(&last, text.data() + at, text.size() - at);
  return mix(mix(digest ^ last) ^ text.size());
}

}  // namespace

bool sameVideo(const Selection& a, const Selection& b) {
  const Duration x = a.getLength(), y = b.getLength();
  return a.titleText() == b.titleText() && a.ownerText() == b.ownerText() &&
         x.getHours() == y.getHours() && x.getMinutes() == y.getMinutes() &&
         x.getSeconds() == y.getSeconds() && a.getYear() == b.getYear();
}

// Must cover nothing that sameVideo() ignores, or equal videos would get different digests.
std::uint64_t videoDigest(const Selection& record) {
  // The texts as sameVideo compares them, then the length and the year as they lie in the record.
  std::uint64_t digest =
      mixText(mixText(0x9E3779B97F4A7C15, record.titleText()), record.ownerText());
  const auto* numbers = reinterpret_cast<const unsigned char*>(&record) + Selection::kLengthAt;
  std::uint64_t first, second;
  std::memcpy(&first, numbers, 8);
  std::memcpy(&second, numbers + 8, 8);
  return mix(mix(digest ^ first) ^ second);
}

namespace {

// Takes the high half because the low bits choose the slot; 0 marks an empty slot, so it becomes
// 1.
std::uint32_t tagOf(std::uint64_t digest) {
  const auto tag = static_cast<std::uint32_t>(digest >> 32);
  return tag == 0 ? 1 : tag;
}

}  // namespace

void VideoPlaces::reserve(std::size_t count) {
  // Stays a power of two, as the mask needs: a count of 1000 gives 2048.
  std::size_t slots = 1024;
  while (slots < 2 * count) slots *= 2;
  if (slots > tags_.size()) resize(slots);
}

std::optional<std::uint64_t> VideoPlaces::firstPlace(const Selection& record, std::uint64_t place) {
  // Growing before the search keeps empty slots in the table, so the probe below ends. With 1024
  // slots, the call after 512 entries doubles it.
  if (2 * (used_ + 1) > tags_.size()) resize(tags_.empty() ? 1024 : 2 * tags_.size());
  const std::uint64_t digest = videoDigest(record);
  const std::uint32_t tag = tagOf(digest);
  const std::size_t mask = tags_.size() - 1;
  for (std::size_t at = digest & mask;; at = (at + 1) & mask) {
    if (tags_[at] == 0) {
      tags_[at] = tag;
      digests_[at] = digest;
      places_[at] = place;
      ++used_;
      return std::nullopt;
    }
    if (tags_[at] == tag && digests_[at] == digest) return places_[at];
  }
}

void VideoPlaces::resize(std::size_t slots) {
  std::vector<std::uint32_t> tags(slots);
  std::vector<std::uint64_t> digests(slots), places(slots);
  tags.swap(tags_);
  digests.swap(digests_);
  places.swap(places_);
  // The new mask can move an entry, so each is placed afresh; their digests differ, so no
  // comparison is needed.
  const std::size_t mask = slots - 1;
  for (std::size_t from = 0; from < tags.size(); ++from) {
    if (tags[from] == 0) continue;
    std::size_t at = digests[from] & mask;
    while (tags_[at] != 0) at = (at + 1) & mask;
    tags_[at] = tags[from];
    digests_[at] = digests[from];
    places_[at] = places[from];
  }
}
