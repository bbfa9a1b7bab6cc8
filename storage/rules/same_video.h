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
// Another `seed` gives another digest, as good and independent of the first: two records that
// are not the same video share both about once in 2^128.
std::uint64_t videoDigest(const Selection& record, std::uint64_t seed = 0);

// Where each video was first seen, by its digest: a flat table, at most half full. The place is
// the caller's (a record number, a line). A look-up reads 4 bytes of a slot, a 32-bit tag of the
// digest, and the rest only when the tag matches: with a million videos the tags take 8 MB,
// which the processor's cache holds, where whole slots would not fit.
class VideoPlaces {
 public:
  // Room for `count` videos without growing.
  void reserve(std::size_t count);

  // The place of an earlier video with the digest of `record`, or, when there is none, empty
  // and `place` remembered for it.
  std::optional<std::uint64_t> firstPlace(const Selection& record, std::uint64_t place);

 private:
  void resize(std::size_t slots);

  std::vector<std::uint32_t> tags_;  // 0: empty
  std::vector<std::uint64_t> digests_, places_;
  std::size_t used_ = 0;
};
