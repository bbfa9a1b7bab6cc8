// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Which videos of a long run are second copies of an earlier one (sameVideo), with the place of
// the first, in memory that does not grow with the run. Two passes over the same videos in the
// same order: the first offers each to a filter of fixed size, which keeps the digests it may
// have seen before (every true copy's, and a few others'); the second keeps only the videos with
// one of those digests and makes sure of each copy by sameVideo.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "storage/selection.h"

class SecondCopies {
 public:
  // `expected`: about how many videos the first pass offers; the filter takes a byte for each
  // (within bounds), and more videos only make the second pass keep more.
  explicit SecondCopies(std::uint64_t expected);

  // The first pass: every video, in order.
  void offer(const Selection& record);

  // Whether the second pass could find a copy at all; when not, it need not be made.
  bool mayHaveCopies();

  // The second pass: the videos offered, in the same order, each with its place (the caller's:
  // a record number, a line). The place of the first of them that is the same video, when this
  // is a second copy.
  std::optional<std::uint64_t> firstPlace(const Selection& record, std::uint64_t place);

 private:
  static constexpr std::size_t kBlockWords = 8;  // a block is one cache line
  struct Block {
    std::uint64_t words[kBlockWords];
  };
  struct First {
    Selection record;
    std::uint64_t place;
  };

  // The last few videos offered, not yet looked up, in the order they came.
  static constexpr std::size_t kPending = 16;
  struct Pending {
    std::uint64_t digest, lengthAndYear;
  };

  Block& blockOf(std::uint64_t digest);
  void see(std::uint64_t digest, std::uint64_t lengthYear);
  void flush();
  void beginSecondPass();

  std::vector<Block> blocks_;
  Pending pending_[kPending] = {};
  std::uint64_t offered_ = 0;
  std::vector<std::uint64_t> candidates_;  // digests the filter had seen before, sorted later
  bool secondPass_ = false;
  // A quick no for most videos in the second pass, before their digest is taken: a bit for the
  // length and year of each candidate, which a video it is a copy of shares.
  std::vector<std::uint64_t> lengthYearBits_;
  std::unordered_map<std::uint64_t, std::vector<First>> firsts_;  // by digest
};
