// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/second_copies.h"

#include <algorithm>
#include <cstring>

#include "rules/same_video.h"

namespace {

// A byte of filter for each video (8 bits of it set for each, in one cache line): a few in a
// thousand are taken for copies in the first pass when they are none. Bounded below so that a small
// run costs nothing to set up, and above so that a huge one fills the filter rather than the
// memory.
constexpr std::uint64_t kBitsPerVideo = 8;
constexpr int kLengthYearBits = 17;
constexpr std::size_t kFewestBlocks = 64, kMostBlocks = std::size_t{1} << 19;

// Odd multipliers that spread one 32-bit hash into a bit of each word of a block.
constexpr std::uint32_t kSalts[] = {0x47b6137bU, 0x44974d91U, 0x8824ad5bU, 0xa2b7289dU,
                                    0x705495c7U, 0x2df1424bU, 0x9efc4947U, 0x5c6bfb31U};

// The length and the year, as a number of `bits` bits.
std::uint64_t lengthAndYear(const Selection& record, int bits) {
  std::uint64_t words[2];
  std::memcpy(words, reinterpret_cast<const char*>(&record) + Selection::kLengthAt, sizeof words);
  const std::uint64_t mixed = (words[0] * 0x9E3779B97F4A7C15) ^ (words[1] * 0xC2B2AE3D27D4EB4F);
  return (mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9 >> (64 - bits);
}

}  // namespace

SecondCopies::SecondCopies(std::uint64_t expected)
    : lengthYearBits_(std::size_t{1} << (kLengthYearBits - 6)) {
  const std::uint64_t wanted = expected * kBitsPerVideo / (64 * kBlockWords) + 1;
  blocks_.resize(std::clamp<std::uint64_t>(wanted, kFewestBlocks, kMostBlocks));
}

void SecondCopies::offer(const Selection& record) {
  const std::uint64_t digest = videoDigest(record);
  // The filter is larger than the processor's caches: its block is fetched now and looked at a
  // few videos later, when it is there.
  __builtin_prefetch(&blockOf(digest), 1);
  Pending& pending = pending_[offered_++ % kPending];
  if (offered_ > kPending) see(pending.digest, pending.lengthAndYear);
  pending = {digest, lengthAndYear(record, kLengthYearBits)};
}

SecondCopies::Block& SecondCopies::blockOf(std::uint64_t digest) {
  return blocks_[((digest >> 32) * blocks_.size()) >> 32];
}

void SecondCopies::see(std::uint64_t digest, std::uint64_t lengthYear) {
  Block& block = blockOf(digest);
  const auto hash = static_cast<std::uint32_t>(digest);
  std::uint64_t missing = 0;
  for (std::size_t i = 0; i < kBlockWords; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << ((hash * kSalts[i]) >> 26);
    missing |= ~block.words[i] & bit;
    block.words[i] |= bit;
  }
  if (missing != 0) return;
  candidates_.push_back(digest);
  // The video it may be a copy of has its length and year.
  lengthYearBits_[lengthYear >> 6] |= std::uint64_t{1} << (lengthYear & 63);
}

bool SecondCopies::mayHaveCopies() {
  flush();
  return !candidates_.empty();
}

void SecondCopies::flush() {
  const std::uint64_t from = offered_ > kPending ? offered_ - kPending : 0;
  for (std::uint64_t at = from; at < offered_; ++at) {
    see(pending_[at % kPending].digest, pending_[at % kPending].lengthAndYear);
  }
  offered_ = 0;
}

void SecondCopies::beginSecondPass() {
  flush();
  secondPass_ = true;
  std::vector<Block>().swap(blocks_);
  std::sort(candidates_.begin(), candidates_.end());
  candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
}

std::optional<std::uint64_t> SecondCopies::firstPlace(const Selection& record,
                                                      std::uint64_t place) {
  if (!secondPass_) beginSecondPass();
  if (candidates_.empty()) return std::nullopt;
  const std::uint64_t key = lengthAndYear(record, kLengthYearBits);
  if ((lengthYearBits_[key >> 6] & (std::uint64_t{1} << (key & 63))) == 0) return std::nullopt;
  const std::uint64_t digest = videoDigest(record);
  if (!std::binary_search(candidates_.begin(), candidates_.end(), digest)) return std::nullopt;
  std::vector<First>& same = firsts_[digest];
  for (const First& first : same) {
    if (sameVideo(first.record, record)) return first.place;
  }
  same.push_back({record, place});
  return std::nullopt;
}
