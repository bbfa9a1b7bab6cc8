// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/second_copies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "storage/record/selection.h"

namespace {

Selection video(std::string title, std::string owner, Duration length, std::int32_t year) {
  Selection record;
  record.set(title.data(), owner.data(), length, year);
  return record;
}

// The passes over `videos`, each numbered by its position, the first `firstsOnly` of them the
// collection's (never copies), the rest the run's: the first's place for each copy, and how many
// second passes there were.
std::map<std::uint64_t, std::uint64_t> copiesIn(const std::vector<Selection>& videos,
                                                std::uint64_t expected, std::size_t firstsOnly,
                                                std::size_t shareMost = SecondCopies::kShareMost,
                                                std::size_t* passes = nullptr) {
  SecondCopies copies(expected, nullptr, shareMost);
  for (std::size_t i = firstsOnly; i < videos.size(); ++i) copies.offer(videos[i]);
  std::map<std::uint64_t, std::uint64_t> found;
  std::size_t made = 0;
  while (copies.beginSecondPass()) {
    ++made;
    for (std::uint64_t i = 0; i < firstsOnly; ++i) copies.earlier(videos[i], i);
    if (!copies.endEarlier()) continue;
    for (std::uint64_t i = firstsOnly; i < videos.size(); ++i) {
      if (const auto first = copies.firstPlace(videos[i], i)) {
        EXPECT_TRUE(found.emplace(i, *first).second) << i << " found twice";
      }
    }
  }
  if (passes != nullptr) *passes = made;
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

// The collection is read once however large, while what a pass keeps fits its share; past that,
// each further pass keeps its own share, and every copy is still named once with its first: of
// the collection's videos, the first of several alike.
TEST(SecondCopies, ReadsTheCollectionOnceUnlessTheCopiesOutgrowAShare) {
  std::vector<Selection> videos;
  for (int i = 0; i < 30000; ++i) {
    const int j = i % 10000;  // the collection holds each of its videos three times
    videos.push_back(video("C" + std::to_string(j), "O", Duration(1, j % 60, 0), 1950 + j % 50));
  }
  const std::size_t collection = videos.size();
  for (int i = 0; i < 6000; ++i) {
    // Rows: a third copies of the collection, a third new ones twice over, a third new.
    const int j = i % 3 == 0 ? i : i % 3 == 1 ? 20000 + i % 1000 : 40000 + i;
    videos.push_back(video((j < 10000 ? "C" : "R") + std::to_string(j), "O", Duration(1, j % 60, 0),
                           1950 + j % 50));
  }
  const std::map<std::uint64_t, std::uint64_t> expected = copiesByHand(videos, collection);
  ASSERT_EQ(expected.at(collection), 0u);
  ASSERT_EQ(expected.size(), 3000u);
  std::size_t passes = 0;
  EXPECT_EQ(copiesIn(videos, videos.size(), collection, SecondCopies::kShareMost, &passes),
            expected);
  EXPECT_EQ(passes, 1u);
  EXPECT_EQ(copiesIn(videos, videos.size(), collection, 500, &passes), expected);
  EXPECT_GT(passes, 3u);
  // Nothing offered: nothing to read.
  EXPECT_TRUE(copiesIn({videos.begin(), videos.begin() + 100}, 100, 100, 500, &passes).empty());
  EXPECT_EQ(passes, 0u);
}

}  // namespace
