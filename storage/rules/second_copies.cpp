// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/second_copies.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "storage/record/selection.h"
#include "storage/rules/same_video.h"

namespace {

// Two bytes of filter for each video (8 bits of it set for each, in one cache line): about one in
// two thousand is taken for a copy in the first pass when it is none (with one byte, a few in a
// hundred, whose digests the second pass then takes; two bytes made an import of a million rows 3 %
// faster). Bounded below so that a small run costs nothing to set up, and above so that a huge one
// fills the filter rather than the memory.
constexpr std::uint64_t kBitsPerVideo = 16;
constexpr int kLengthYearBits = 17;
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

SecondCopies::SecondCopies(std::uint64_t expected, void (*largePages)(void*, std::size_t),
                           std::size_t shareMost)
    : shareMost_(std::max<std::size_t>(shareMost, 1)),
      runBits_(std::size_t{1} << (kLengthYearBits - 6)),
      candidateBits_(std::size_t{1} << (kLengthYearBits - 6)) {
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

namespace {

void setBit(std::vector<std::uint64_t>& bits, std::uint64_t lengthYear) {
  const std::uint64_t bit = lengthYear >> (64 - kLengthYearBits);
  bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

bool hasBit(const std::vector<std::uint64_t>& bits, std::uint64_t lengthYear) {
  const std::uint64_t bit = lengthYear >> (64 - kLengthYearBits);
  return (bits[bit >> 6] & (std::uint64_t{1} << (bit & 63))) != 0;
}

// The bit of each word of a block that a digest sets.
std::uint64_t bitOf(std::uint64_t digest, std::size_t word) {
  return std::uint64_t{1} << ((static_cast<std::uint32_t>(digest) * kSalts[word]) >> 26);
}

}  // namespace

void SecondCopies::offer(const Selection& record) {
  const std::uint64_t digest = videoDigest(record);
  // The filter is larger than the processor's caches: its block is fetched now and looked at a
  // few videos later, when it is there.
  __builtin_prefetch(&blockOf(digest), 1);
  const std::uint64_t key = lengthAndYear(record);
  setBit(runBits_, key);
  Pending& pending = pending_[offered_++ % kPending];
  if (offered_ > kPending) see(pending);
  pending = {digest, key};
}

SecondCopies::Block& SecondCopies::blockOf(std::uint64_t digest) {
  return blocks_[((digest >> 32) * blockCount_) >> 32];
}

bool SecondCopies::mayHaveSeen(std::uint64_t digest) {
  const Block& block = blockOf(digest);
  std::uint64_t missing = 0;
  for (std::size_t i = 0; i < kBlockWords; ++i) missing |= ~block.words[i] & bitOf(digest, i);
  return missing == 0;
}

void SecondCopies::see(const Pending& video) {
  Block& block = blockOf(video.digest);
  std::uint64_t missing = 0;
  for (std::size_t i = 0; i < kBlockWords; ++i) {
    const std::uint64_t bit = bitOf(video.digest, i);
    missing |= ~block.words[i] & bit;
    block.words[i] |= bit;
  }
  if (missing != 0) return;
  candidates_.push_back(video.digest);
  // The video it may be a copy of has its length and year.
  setBit(candidateBits_, video.lengthAndYear);
}

void SecondCopies::flush() {
  const std::uint64_t from = offered_ > kPending ? offered_ - kPending : 0;
  for (std::uint64_t at = from; at < offered_; ++at) see(pending_[at % kPending]);
}

bool SecondCopies::beginSecondPass() {
  if (!sorted_) {
    flush();
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
    candidates_.shrink_to_fit();
    sorted_ = true;
  }
  if (done_ || offered_ == 0 || (started_ && to_ == UINT64_MAX)) {
    done_ = true;
    return false;
  }
  if (started_) from_ = to_ + 1;
  started_ = true;
  earlier_ = 0;
  // At most a share of the candidates; the videos of the collection seen may lower the end.
  const auto first = std::lower_bound(candidates_.begin(), candidates_.end(), from_);
  const auto left = static_cast<std::size_t>(candidates_.end() - first);
  to_ = left > shareMost_ ? first[static_cast<std::ptrdiff_t>(shareMost_)] - 1 : UINT64_MAX;
  seen_.clear();
  return true;
}

void SecondCopies::earlier(const Selection& record, std::uint64_t place) {
  // Most videos of a large collection share their length and year with no video of the run:
  // they are passed over without a digest taken.
  const std::uint64_t key = lengthAndYear(record);
  if (!hasBit(runBits_, key)) return;
  const std::uint64_t digest = videoDigest(record);
  if (digest < from_ || digest > to_) return;
  // As in offer(): the block is fetched now, and looked at a few videos later.
  __builtin_prefetch(&blockOf(digest));
  Seen& asked = asked_[earlier_++ % kPending];
  if (earlier_ > kPending) ask(asked);
  asked = {digest, videoDigest(record, kCheckSeed) | 1, place, key};
}

void SecondCopies::ask(const Seen& video) {
  // `to_` may have been lowered since the video came.
  if (video.digest > to_ || !mayHaveSeen(video.digest)) return;
  seen_.push_back(video);
  setBit(candidateBits_, video.lengthAndYear);
  if (seen_.size() >= 2 * shareMost_) compactSeen();
}

void SecondCopies::compactSeen() {
  // In the order of digest and check, each first by its place; then one of each.
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) {
    return a.digest != b.digest ? a.digest < b.digest
           : a.check != b.check ? a.check < b.check
                                : a.place < b.place;
  });
  seen_.erase(std::unique(seen_.begin(), seen_.end(),
                          [](const Seen& a, const Seen& b) {
                            return a.digest == b.digest && a.check == b.check;
                          }),
              seen_.end());
  if (seen_.size() <= shareMost_) return;
  // Too many for one pass: those of the lowest digests are kept, the rest left to the next.
  const std::uint64_t cut = seen_[shareMost_].digest;
  const auto byDigest = [](const Seen& a, std::uint64_t d) { return a.digest < d; };
  auto end = std::lower_bound(seen_.begin(), seen_.end(), cut, byDigest);
  if (end == seen_.begin()) {
    // One digest alone fills the share (videos that are not the same but share it): it is kept
    // whole.
    end = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& a) { return a.digest != cut; });
    to_ = cut;
  } else {
    to_ = cut - 1;
  }
  seen_.erase(end, seen_.end());
}

bool SecondCopies::endEarlier() {
  const std::uint64_t from = earlier_ > kPending ? earlier_ - kPending : 0;
  for (std::uint64_t at = from; at < earlier_; ++at) ask(asked_[at % kPending]);
  earlier_ = 0;
  compactSeen();
  // The filter is asked no more after the last pass's collection.
  if (to_ == UINT64_MAX) {
    memory_.reset();
    blocks_ = nullptr;
  }
  // The share: the candidates of the range and the digests of the collection's videos seen.
  share_.clear();
  const auto first = std::lower_bound(candidates_.begin(), candidates_.end(), from_);
  const auto last = std::upper_bound(first, candidates_.end(), to_);
  share_.reserve(static_cast<std::size_t>(last - first) + seen_.size());
  std::size_t s = 0;
  for (auto c = first; c != last || s < seen_.size();) {
    const bool candidate = c != last && (s == seen_.size() || *c <= seen_[s].digest);
    const std::uint64_t digest = candidate ? *c++ : seen_[s++].digest;
    if (share_.empty() || share_.back() != digest) share_.push_back(digest);
  }
  firsts_.assign(share_.size(), First());
  others_.clear();
  std::size_t index = 0;
  for (const Seen& video : seen_) {
    while (share_[index] != video.digest) ++index;
    if (firsts_[index].check == 0) {
      firsts_[index] = {video.place, video.check};
    } else {
      others_.emplace_back(index, First{video.place, video.check});
    }
  }
  seen_.clear();
  seen_.shrink_to_fit();
  if (share_.empty()) return false;
  // A digest's place in the share, found from its top bits: where the digests of each value of
  // them begin. The digests are spread evenly, so each value has a few.
  const std::uint64_t low = share_.front(), span = share_.back() - low;
  const int wanted = static_cast<int>(std::bit_width(std::max<std::size_t>(share_.size() / 4, 1)));
  shift_ = std::max(static_cast<int>(std::bit_width(span)) - std::min(wanted, kDirectoryBits), 0);
  directory_.assign(static_cast<std::size_t>(span >> shift_) + 2, 0);
  std::size_t at = 0;
  for (std::size_t bucket = 0; bucket < directory_.size(); ++bucket) {
    while (at < share_.size() && ((share_[at] - low) >> shift_) < bucket) ++at;
    directory_[bucket] = static_cast<std::uint32_t>(at);
  }
  return true;
}

std::optional<std::uint64_t> SecondCopies::firstPlace(const Selection& record,
                                                      std::uint64_t place) {
  if (share_.empty()) return std::nullopt;
  if (!hasBit(candidateBits_, lengthAndYear(record))) return std::nullopt;
  const std::uint64_t digest = videoDigest(record);
  const std::uint64_t low = share_.front();
  if (digest < low || digest > share_.back()) return std::nullopt;
  const auto bucket = static_cast<std::size_t>((digest - low) >> shift_);
  std::size_t index = directory_[bucket];
  const std::size_t end = directory_[bucket + 1];
  while (index < end && share_[index] != digest) ++index;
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
