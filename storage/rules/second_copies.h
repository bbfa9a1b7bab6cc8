// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Which videos of a run (the rows of an import) are second copies (sameVideo) of an earlier one,
// of the run or of a collection before it (the record file's, whose copies among themselves do
// not count), with the place of the first, in memory that does not grow with either. The run is
// offered first to a filter of fixed size, which takes a few of its videos for copies of earlier
// ones (every true copy among them, and a few others); then a second pass reads the collection
// once, keeping only the videos the filter may have seen, and the run again, and makes sure of
// each copy by a second digest of 64 bits, so that a video is taken for another about once in
// 2^128 (and never for want of memory). Only when the videos a pass would keep are too many for
// its memory is a further pass made, each over its share of them.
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
  // The most videos a second pass keeps the first of (about 32 bytes each).
  static constexpr std::size_t kShareMost = std::size_t{1} << 18;

  // `expected`: about how many videos the collection and the run hold together; the filter
  // takes two bytes for each (within bounds), and more videos only make the second pass keep more.
  // `largePages`, when given, is asked to have the memory of a large filter mapped in pages of
  // 2 MB (whole ones, none of them touched yet). `shareMost` bounds what a second pass keeps.
  explicit SecondCopies(std::uint64_t expected,
                        void (*largePages)(void* at, std::size_t bytes) = nullptr,
                        std::size_t shareMost = kShareMost);

  // The first pass: every video of the run, in order.
  void offer(const Selection& record);

  // The next second pass begins; false when none is left to make (none at all when nothing was
  // offered). Each pass is, in this order: every video of the collection, in order, to
  // earlier(); then, when endEarlier() is true, every video offered, in the same order, to
  // firstPlace().
  bool beginSecondPass();
  // A video of the collection, with its place (the caller's: a record number).
  void earlier(const Selection& record, std::uint64_t place);
  // The collection is done with for this pass; false when no video of the run can be a copy this
  // pass can see, and the run need not be read.
  bool endEarlier();
  // A video offered, with its place (the caller's: a line). The place of the first video that is
  // the same, of the collection or of the run, when this is a second copy this pass can see (one
  // in its share); each copy is named by one pass alone.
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
  };
  // A video of the collection the filter may have seen among the run's; while it is asked
  // about, its length and year too.
  struct Seen {
    std::uint64_t digest, check, place, lengthAndYear;
  };

  Block& blockOf(std::uint64_t digest);
  bool mayHaveSeen(std::uint64_t digest);
  void see(const Pending& video);
  void flush();
  void ask(const Seen& video);
  // Keeps each video of `seen_` once, its first; past the share's room, keeps the lowest digests
  // and lowers `to_` to the last kept.
  void compactSeen();

  // The filter: in memory of its own, which the system may map in large pages (see the
  // constructor), its blocks aligned within it.
  struct Free {
    void operator()(void* memory) const { std::free(memory); }
  };
  std::unique_ptr<void, Free> memory_;
  Block* blocks_ = nullptr;
  std::size_t blockCount_ = 0;
  std::size_t shareMost_;
  Pending pending_[kPending] = {};
  std::uint64_t offered_ = 0;
  // The last few videos of the collection given to earlier(), their blocks fetched, not yet
  // asked about.
  Seen asked_[kPending] = {};
  std::uint64_t earlier_ = 0;
  bool sorted_ = false;
  // The digests of the videos of the run the filter had seen before them, sorted and each once.
  std::vector<std::uint64_t> candidates_;
  // Quick noes before a video's digest is taken, a bit for each length and year: of every video
  // of the run, for the collection's (a video it is a copy of shares them), and of each
  // candidate, for the run's.
  std::vector<std::uint64_t> runBits_, candidateBits_;
  // This pass looks at the digests from `from_` to `to_`; the next begins after `to_`.
  std::uint64_t from_ = 0, to_ = 0;
  bool started_ = false, done_ = false;
  std::vector<Seen> seen_;
  // This pass's digests (its candidates and the collection's videos seen), sorted, and the first
  // video of each (of the others with the same digest but not the same video, which hardly ever
  // are, in `others_`).
  std::vector<std::uint64_t> share_;
  // Where in the share the digests of each value of their bits above `shift_` begin (the
  // lowest digest's taken away), and end where the next begin.
  std::vector<std::uint32_t> directory_;
  int shift_ = 0;
  std::vector<First> firsts_;
  std::vector<std::pair<std::size_t, First>> others_;
};
