// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/same_video.h"

#include <bit>
#include <cstring>

#include "storage/selection.h"

namespace {

constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9;
  x ^= x >> 27;
  x *= 0x94D049BB133111EB;
  return x ^ (x >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int by) {
  return (x << by) | (x >> (64 - by));
}

// The words of a text field from `from` on, up to `to`, with every byte from the first zero on
// made zero: the field as sameVideo reads it, whatever lies after its text.
void clearAfterText(std::uint64_t* from, std::uint64_t* to) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  for (; from != to; ++from) {
    // The lowest marked byte is the first zero one (a borrow marks only bytes above it).
    const std::uint64_t zeros = (*from - kOnes) & ~*from & kHigh;
    if (zeros == 0) continue;
    const int keptBits = std::countr_zero(zeros) - 7;
    *from &= keptBits == 0 ? 0 : ~std::uint64_t{0} >> (64 - keptBits);
    for (++from; from != to; ++from) *from = 0;
    return;
  }
}

}  // namespace

bool sameVideo(const Selection& a, const Selection& b) {
  const Duration x = a.getLength(), y = b.getLength();
  return a.titleText() == b.titleText() && a.ownerText() == b.ownerText() &&
         x.getHours() == y.getHours() && x.getMinutes() == y.getMinutes() &&
         x.getSeconds() == y.getSeconds() && a.getYear() == b.getYear();
}

std::uint64_t videoDigest(const Selection& record) {
  // Fixed words, so that nothing is measured or called for: the title field, the owner field
  // and 4 zero bytes, the length and the year. A text holds no zero byte, so a field cleared
  // after its text stands for that text alone.
  static_assert(std::endian::native == std::endian::little, "bytes read as little-endian words");
  constexpr std::size_t kTitleWords = Selection::kTitleField / 8;
  constexpr std::size_t kOwnerWords = (Selection::kOwnerField + 7) / 8;
  static_assert(Selection::kTitleField % 8 == 0 && Selection::kOwnerAt == Selection::kTitleField);
  constexpr std::size_t kWords = kTitleWords + kOwnerWords + 2;
  static_assert(sizeof(Selection) == Selection::kYearAt + 4 && kWords % 2 == 0);
  std::uint64_t words[kWords] = {};
  const auto* bytes = reinterpret_cast<const char*>(&record);
  std::memcpy(words, bytes, Selection::kLengthAt);
  std::memcpy(words + kTitleWords + kOwnerWords, bytes + Selection::kLengthAt, 16);
  clearAfterText(words, words + kTitleWords);
  clearAfterText(words + kTitleWords, words + kTitleWords + kOwnerWords);
  // Two lanes of one word a step: each step takes its word by odd multipliers and a rotation,
  // so that two lanes which differ in one word differ after it.
  std::uint64_t a = 0x9E3779B97F4A7C15, b = 0xC2B2AE3D27D4EB4F;
  for (std::size_t i = 0; i < kWords; i += 2) {
    a = rotl(a ^ (words[i] * 0x87C37B91114253D5), 31) * 0x4CF5AD432745937F;
    b = rotl(b ^ (words[i + 1] * 0x4CF5AD432745937F), 33) * 0x87C37B91114253D5;
  }
  return mix(a ^ rotl(mix(b), 23));
}

namespace {

std::uint32_t tagOf(std::uint64_t digest) {
  const auto tag = static_cast<std::uint32_t>(digest >> 32);
  return tag == 0 ? 1 : tag;
}

}  // namespace

void VideoPlaces::reserve(std::size_t count) {
  std::size_t slots = 1024;
  while (slots < 2 * count) slots *= 2;
  if (slots > tags_.size()) resize(slots);
}

std::optional<std::uint64_t> VideoPlaces::firstPlace(const Selection& record, std::uint64_t place) {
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
