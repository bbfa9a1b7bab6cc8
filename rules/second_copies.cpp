// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/second_copies.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rules/same_video.h"
#include "storage/selection.h"

namespace {

// A byte of filter for each video (8 bits of it set for each, in one cache line): a few in a
// thousand are taken for copies in the first pass when they are none. Bounded below so that a small
// run costs nothing to set up, and above so that a huge one fills the filter rather than the
// memory.
constexpr std::uint64_t kBitsPerVideo = 8;
constexpr int kLengthYearBits = 17;
// Candidates a second pass keeps the first video of: 4 MB of them.
constexpr std::size_t kShareMost = std::size_t{1} << 18;
constexpr int kDirectoryBits = 16;  // 256 KB
constexpr std::uint64_t kCheckSeed = 0x2545F4914F6CDD1D;
constexpr std::size_t kFewestBlocks = 64, kMostBlocks = std::size_t{1} << 19;

// Odd multipliers that spread one 32-bit hash into a bit of each word of a block.
constexpr std::uint32_t kSalts[] = {0x47b6137bU, 0x44974d91U, 0x8824ad5bU, 0xa2b7289dU,
                                    0x705495c7U, 0x2df1424bU, 0x9efc4947U, 0x5c6bfb31U};

// The length and the year, as a number; its top kLengthYearBits bits are a bit of the quick no.
std::uint64_t lengthAndYear(const Selection& record) {
  std::uint64_t words[2];
  std::memcpy(words, reinterpret_cast<const char*>(&record) + Selection::kLengthAt, sizeof words);
  const std::uint64_t mixed = (words[0] * 0x9E3779B97F4A7C15) ^ (words[1] * 0xC2B2AE3D27D4EB4F);
  return (mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9;
}

}  // namespace

SecondCopies::SecondCopies(std::uint64_t expected, void (*largePages)(void*, std::size_t))
    : lengthYearBits_(std::size_t{1} << (kLengthYearBits - 6)) {
  const std::uint64_t wanted = expected * kBitsPerVideo / (64 * kBlockWords) + 1;
  blockCount_ = std::clamp<std::uint64_t>(wanted, kFewestBlocks, kMostBlocks);
  // A look-up lands anywhere in the filter: in pages of 4 KB, one that large would miss the
  // processor's table of pages as well as its caches at most of them (the fetch ahead is lost
  // then), so it is laid on whole pages of 2 MB, for `largePages` to ask the system for such
  // pages before any is touched; the zeros calloc gives a block that large are the system's, not
  // written. A small one stays in small pages, which it fills.
  constexpr std::size_t kLargePage = std::size_t{2} << 20;
  std::size_t bytes = blockCount_ * sizeof(Block);
  const bool large = bytes >= kLargePage / 2 && largePages != nullptr;
  if (large) bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  memory_.reset(std::calloc(bytes + (large ? kLargePage : sizeof(Block)), 1));
  if (!memory_) throw std::bad_alloc();
  const std::size_t alignment = large ? kLargePage : sizeof(Block);
  const auto at = reinterpret_cast<std::uintptr_t>(memory_.get());
  blocks_ = reinterpret_cast<Block*>((at + alignment - 1) / alignment * alignment);
  if (large) largePages(blocks_, bytes);
}

void SecondCopies::offer(const Selection& record, bool mayBeCopy) {
  const std::uint64_t digest = videoDigest(record);
  // The filter is larger than the processor's caches: its block is fetched now and looked at a
  // few videos later, when it is there.
  __builtin_prefetch(&blockOf(digest), 1);
  Pending& pending = pending_[offered_++ % kPending];
  if (offered_ > kPending) see(pending);
  pending = {digest, lengthAndYear(record), mayBeCopy};
}

SecondCopies::Block& SecondCopies::blockOf(std::uint64_t digest) {
  return blocks_[((digest >> 32) * blockCount_) >> 32];
}

void SecondCopies::see(const Pending& video) {
  Block& block = blockOf(video.digest);
  const auto hash = static_cast<std::uint32_t>(video.digest);
  std::uint64_t missing = 0;
  for (std::size_t i = 0; i < kBlockWords; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << ((hash * kSalts[i]) >> 26);
    missing |= ~block.words[i] & bit;
    block.words[i] |= bit;
  }
  if (missing != 0 || !video.mayBeCopy) return;
  candidates_.push_back(video.digest);
  // The video it may be a copy of has its length and year.
  const std::uint64_t bit = video.lengthAndYear >> (64 - kLengthYearBits);
  lengthYearBits_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

void SecondCopies::flush() {
  const std::uint64_t from = offered_ > kPending ? offered_ - kPending : 0;
  for (std::uint64_t at = from; at < offered_; ++at) see(pending_[at % kPending]);
  offered_ = 0;
}

std::size_t SecondCopies::secondPasses() {
  if (!sorted_) {
    flush();
    memory_.reset();
    blocks_ = nullptr;
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
    candidates_.shrink_to_fit();
    sorted_ = true;
  }
  return (candidates_.size() + kShareMost - 1) / kShareMost;
}

void SecondCopies::beginSecondPass(std::size_t pass) {
  secondPasses();
  shareFrom_ = std::min(pass * kShareMost, candidates_.size());
  shareTo_ = std::min(shareFrom_ + kShareMost, candidates_.size());
  firsts_.assign(shareTo_ - shareFrom_, First());
  others_.clear();
  if (shareFrom_ == shareTo_) return;
  // A digest's place in the share, found from its top bits: where the candidates of each
  // value of them begin. The digests are spread evenly, so each value has a few.
  const std::uint64_t low = candidates_[shareFrom_], span = candidates_[shareTo_ - 1] - low;
  const int wanted =
      static_cast<int>(std::bit_width(std::max<std::size_t>((shareTo_ - shareFrom_) / 4, 1)));
  shift_ = std::max(static_cast<int>(std::bit_width(span)) - std::min(wanted, kDirectoryBits), 0);
  directory_.assign(static_cast<std::size_t>(span >> shift_) + 2, 0);
  std::size_t at = shareFrom_;
  for (std::size_t bucket = 0; bucket < directory_.size(); ++bucket) {
    while (at < shareTo_ && ((candidates_[at] - low) >> shift_) < bucket) ++at;
    directory_[bucket] = static_cast<std::uint32_t>(at - shareFrom_);
  }
}

std::optional<std::uint64_t> SecondCopies::firstPlace(const Selection& record,
                                                      std::uint64_t place) {
  if (shareFrom_ == shareTo_) return std::nullopt;
  const std::uint64_t key = lengthAndYear(record), bit = key >> (64 - kLengthYearBits);
  if ((lengthYearBits_[bit >> 6] & (std::uint64_t{1} << (bit & 63))) == 0) return std::nullopt;
  const std::uint64_t digest = videoDigest(record);
  const std::uint64_t low = candidates_[shareFrom_];
  if (digest < low || digest > candidates_[shareTo_ - 1]) return std::nullopt;
  const auto bucket = static_cast<std::size_t>((digest - low) >> shift_);
  std::size_t index = directory_[bucket];
  const std::size_t end = directory_[bucket + 1];
  while (index < end && candidates_[shareFrom_ + index] != digest) ++index;
  if (index == end) return std::nullopt;
  const std::uint64_t check = videoDigest(record, kCheckSeed) | 1;
  First& first = firsts_[index];
  if (first.check == 0) {
    first = {place, check};
    return std::nullopt;
  }
  if (first.check == check) return first.place;
  for (const auto& [other, video] : others_) {
    if (other == index && video.check == check) return video.place;
  }
  others_.emplace_back(index, First{place, check});
  return std::nullopt;
}
