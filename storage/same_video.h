// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// When two records are the same video: their title, owner, length and year are equal. The texts
// are compared as stored (up to the first zero byte, never past the field), the length part by
// part. What a second copy of a video is, for an import that would store one and for check.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class Selection;

bool sameVideo(const Selection& a, const Selection& b);

// 64 bits that two records which are the same video share (and two others almost never do).
std::uint64_t videoDigest(const Selection& record);

// Where each video was first seen, by its digest: a flat table of 16 bytes a slot, at most half
// full. The place is the caller's (a record number, a line).
class VideoPlaces {
 public:
  // The place of an earlier video with the digest of `record`, or, when there is none, empty
  // and `place` remembered for it.
  std::optional<std::uint64_t> firstPlace(const Selection& record, std::uint64_t place);

 private:
  struct Slot {
    std::uint64_t digest = 0;  // 0: empty; a digest of 0 is kept as 1
    std::uint64_t place = 0;
  };
  void grow();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};
