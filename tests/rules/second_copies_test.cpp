// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "rules/second_copies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "storage/selection.h"

namespace {

Selection video(std::string title, std::string owner, Duration length, std::int32_t year) {
  Selection record;
  record.set(title.data(), owner.data(), length, year);
  return record;
}

// Both passes over `videos`, each numbered by its position, the first `firstsOnly` of them never
// copies: the first's place for each copy.
std::map<std::uint64_t, std::uint64_t> copiesIn(const std::vector<Selection>& videos,
                                                std::uint64_t expected, std::size_t firstsOnly) {
  SecondCopies copies(expected);
  for (std::size_t i = 0; i < videos.size(); ++i) copies.offer(videos[i], i >= firstsOnly);
  std::map<std::uint64_t, std::uint64_t> found;
  for (std::size_t pass = 0; pass < copies.secondPasses(); ++pass) {
    copies.beginSecondPass(pass);
    for (std::uint64_t i = 0; i < videos.size(); ++i) {
      if (const auto first = copies.firstPlace(videos[i], i); first && i >= firstsOnly) {
        EXPECT_TRUE(found.emplace(i, *first).second) << i << " found twice";
      }
    }
  }
  return found;
}

// The same by brute force.
std::map<std::uint64_t, std::uint64_t> copiesByHand(const std::vector<Selection>& videos,
                                                    std::size_t firstsOnly) {
  std::map<std::tuple<std::string, std::string, int, int, int, int>, std::uint64_t> firsts;
  std::map<std::uint64_t, std::uint64_t> found;
  for (std::uint64_t i = 0; i < videos.size(); ++i) {
    const Selection& v = videos[i];
    const auto key = std::make_tuple(std::string(v.titleText()), std::string(v.ownerText()),
                                     v.getLength().getHours(), v.getLength().getMinutes(),
                                     v.getLength().getSeconds(), v.getYear());
    if (const auto [at, added] = firsts.emplace(key, i); !added && i >= firstsOnly) {
      found[i] = at->second;
    }
  }
  return found;
}

// A filter far too small for the run takes many videos for copies in its first pass: the second
// passes (several, as the copies are many) still name exactly the copies, each with the first of
// its video, also for a record whose field holds bytes after its text and for videos that differ
// in one part only; and never one of the videos that may only be firsts, which copy one another.
TEST(SecondCopies, NamesExactlyTheCopiesWithTheirFirstWhateverTheFilterThinks) {
  std::vector<Selection> videos;
  for (int i = 0; i < 100000; ++i) {
    // The last few thousand differ from their earlier copies in the year alone.
    const int j = i < 2000 ? i % 1000 : i % 40000;
    videos.push_back(video("T" + std::to_string(j), "O" + std::to_string(j % 7),
                           Duration(j % 3, 0, 0), 1900 + j % 5 + (i >= 95000 ? 1 : 0)));
  }
  Selection torn = videos[5];
  std::memset(reinterpret_cast<char*>(&torn) + std::strlen(torn.getTitle()) + 1, 'x', 3);
  videos.push_back(torn);
  videos.push_back(video("T5", "O5", Duration(2, 0, 1), 1900));
  const std::map<std::uint64_t, std::uint64_t> expected = copiesByHand(videos, 2000);
  ASSERT_GT(expected.size(), 50000u);
  EXPECT_EQ(expected.count(1000), 0u);
  EXPECT_EQ(expected.at(40005), 5u);
  EXPECT_EQ(expected.at(100000), 5u);
  EXPECT_EQ(copiesIn(videos, 10, 2000), expected);
  EXPECT_EQ(copiesIn(videos, 1'000'000, 2000), expected);
}

}  // namespace
