// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Which videos of a long run are second copies of an earlier one (sameVideo), with the place of
// the first, in memory that does not grow with the run. Two passes over the same videos in the
// same order: the first offers each to a filter of fixed size, which keeps the digests it may
// have seen before (every true copy's, and a few others'); the second keeps only the videos with
// one of those digests and makes sure of each copy by a second digest of 64 bits, so that a
// video is taken for another about once in 2^128 (and never for want of memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Selection;

class SecondCopies {
 public:
  // `expected`: about how many videos the first pass offers; the filter takes a byte for each
  // (within bounds), and more videos only make the second pass keep more. `largePages`, when
  // given, is asked to have the memory of a large filter mapped in pages of 2 MB (whole ones,
  // none of them touched yet).
  explicit SecondCopies(std::uint64_t expected,
                        void (*largePages)(void* at, std::size_t bytes) = nullptr);

  // The first pass: every video, in order. `mayBeCopy` false: a video that is never asked about
  // as a copy, only as the first of others (one of the record file's, whose copies among
  // themselves do not count).
  void offer(const Selection& record, bool mayBeCopy = true);

  // How many second passes are to be made: none when no copy can be there, several when the
  // videos one would keep are too many for memory of a fixed size (each keeps its share).
  std::size_t secondPasses();

  // Second pass `pass` (from 0) begins.
  void beginSecondPass(std::size_t pass);
  // In each second pass: the videos offered, in the same order, each with its place (the
  // caller's: a record number, a line). The place of the first of them that is the same video,
  // when this is a second copy this pass can see (one in its share).
  std::optional<std::uint64_t> firstPlace(const Selection& record, std::uint64_t place);

 private:
  static constexpr std::size_t kBlockWords = 8;  // a block is one cache line
  struct Block {
    std::uint64_t words[kBlockWords];
  };
  // The first video of a digest this pass: its place and a second digest (odd, 0 for none yet),
  // which a copy shares and another video almost never does (see videoDigest).
  struct First {
    std::uint64_t place = 0, check = 0;
  };

  // The last few videos offered, not yet looked up, in the order they came.
  static constexpr std::size_t kPending = 16;
  struct Pending {
    std::uint64_t digest, lengthAndYear;
    bool mayBeCopy;
  };

  Block& blockOf(std::uint64_t digest);
  void see(const Pending& video);
  void flush();

  // The filter: in memory of its own, which the system may map in large pages (see the
  // constructor), its blocks aligned within it.
  struct Free {
    void operator()(void* memory) const { std::free(memory); }
  };
  std::unique_ptr<void, Free> memory_;
  Block* blocks_ = nullptr;
  std::size_t blockCount_ = 0;
  Pending pending_[kPending] = {};
  std::uint64_t offered_ = 0;
  bool sorted_ = false;
  // The digests of the videos that may be copies (the filter had seen them before), sorted and
  // each once for the second passes.
  std::vector<std::uint64_t> candidates_;
  // A quick no for most videos in the second pass, before their digest is taken: a bit for the
  // length and year of each candidate, which a video it is a copy of shares.
  std::vector<std::uint64_t> lengthYearBits_;
  // This pass's share of the candidates, and the first video of each (of the others with the
  // same digest but not the same video, which hardly ever are, in `others_`).
  std::size_t shareFrom_ = 0, shareTo_ = 0;
  // Where in the share the digests of each value of their bits above `shift_` begin (the
  // lowest digest's taken away), and end where the next begin.
  std::vector<std::uint32_t> directory_;
  int shift_ = 0;
  std::vector<First> firsts_;
  std::vector<std::pair<std::size_t, First>> others_;
};
