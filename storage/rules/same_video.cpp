// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/same_video.h"

#include <bit>
#include <cstring>
#include <utility>

#include "storage/record/selection.h"

namespace {

constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9;
  x ^= x >> 27;
  x *= 0x94D049BB133111EB;
  return x ^ (x >> 31);
}

// A word of a text field with every byte from the first zero on made zero, and every byte of it
// once a zero byte came in an earlier word (`ended`, all ones then): the field as sameVideo reads
// it, whatever lies after its text. Without a branch, as where a text ends differs from one
// record to the next.
void clearAfterText(std::uint64_t& word, std::uint64_t& ended) {
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  // The lowest marked byte is the first zero one (a borrow marks only bytes above it).
  const std::uint64_t zeros = (word - kOnes) & ~word & kHigh;
  const std::uint64_t first = zeros & (~zeros + 1);
  word &= ((first >> 7) - 1) & ~ended;  // the bytes below the first zero one, or all of them
  ended |= ~std::uint64_t{0} * (zeros != 0);
}

constexpr std::uint64_t rotl(std::uint64_t x, int by) {
  return (x << by) | (x >> (64 - by));
}

// The 128-bit product of two words, folded to 64 bits.
std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

bool sameVideo(const Selection& a, const Selection& b) {
  const Duration x = a.getLength(), y = b.getLength();
  return a.titleText() == b.titleText() && a.ownerText() == b.ownerText() &&
         x.getHours() == y.getHours() && x.getMinutes() == y.getMinutes() &&
         x.getSeconds() == y.getSeconds() && a.getYear() == b.getYear();
}

namespace {

// videoDigest, written out once for the digest most asked for (no seed, no work for one) and
// once for the others.
template <bool kSeeded>
std::uint64_t digestOf(const Selection& record, std::uint64_t seed) {
  // Fixed words, so that nothing is measured or called for: the title field, the owner field
  // and 4 zero bytes, the length and the year. A text holds no zero byte, so a field cleared
  // after its text stands for that text alone.
  static_assert(std::endian::native == std::endian::little, "bytes read as little-endian words");
  constexpr std::size_t kTitleWords = Selection::kTitleField / 8;
  constexpr std::size_t kOwnerWords = (Selection::kOwnerField + 7) / 8;
  static_assert(Selection::kTitleField % 8 == 0 && Selection::kOwnerAt == Selection::kTitleField);
  constexpr std::size_t kWords = kTitleWords + kOwnerWords + 2;
  static_assert(sizeof(Selection) == Selection::kYearAt + 4 && kWords % 2 == 0);
  static_assert((Selection::kLengthAt - Selection::kOwnerAt) % 8 == 4);
  // Word by word from the record, each step written out (by the index sequences), so that the
  // words stay in registers.
  const auto* bytes = reinterpret_cast<const char*>(&record);
  constexpr std::size_t kText = kTitleWords + kOwnerWords;
  std::uint64_t words[kWords];
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (std::memcpy(&words[I], bytes + (I < kText ? 8 * I : Selection::kLengthAt + 8 * (I - kText)),
                 8),
     ...);
  }
  (std::make_index_sequence<kWords>());
  words[kText - 1] &= 0xFFFFFFFF;  // the owner's last 4 bytes alone
  std::uint64_t titleEnded = 0, ownerEnded = 0;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (clearAfterText(words[I], I < kTitleWords ? titleEnded : ownerEnded), ...);
  }
  (std::make_index_sequence<kText>());
  // Each pair of words, each word with a key of its place, multiplied and folded: pairs that
  // do not wait for one another.
  constexpr std::uint64_t kKeys[kWords] = {
      0xA0761D6478BD642F, 0xE7037ED1A0B428DB, 0x8EBC6AF09C88C6E3, 0x589965CC75374CC3,
      0x1D8E4E27C47D124F, 0x9E3779B97F4A7C15, 0xC2B2AE3D27D4EB4F, 0x165667B19E3779F9,
      0xD6E8FEB86659FD93, 0xFF51AFD7ED558CCD, 0xC4CEB9FE1A85EC53, 0x87C37B91114253D5,
      0x4CF5AD432745937F, 0x94D049BB133111EB};
  // A seed turns every key into another, and so the products.
  const std::uint64_t turn = kSeeded ? mix(seed) : 0;
  std::uint64_t sum = seed;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((sum += foldedProduct(words[2 * I] ^ kKeys[2 * I] ^ turn,
                           words[2 * I + 1] ^ kKeys[2 * I + 1] ^ rotl(turn, 32))),
     ...);
  }
  (std::make_index_sequence<kWords / 2>());
  return mix(sum);
}

}  // namespace

std::uint64_t videoDigest(const Selection& record, std::uint64_t seed) {
  return seed == 0 ? digestOf<false>(record, 0) : digestOf<true>(record, seed);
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
