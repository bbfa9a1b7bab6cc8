// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/same_video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "storage/record/selection.h"

namespace {

// Checks the rule for when two records are the same video, the digest that must agree with it, and
// the table that remembers where each video was first seen. Records are built through
// Selection::set, which upper-cases the buffers it is given, so the texts come in by value and
// case differences vanish before any comparison.
Selection video(std::string title, std::string owner, Duration length, std::int32_t year) {
  Selection record;
  record.set(title.data(), owner.data(), length, year);
  return record;
}

TEST(SameVideo, TitleOwnerLengthAndYearAllCount) {
  const Selection alien = video("Alien", "Anna", Duration(1, 57, 0), 1979);
  EXPECT_TRUE(sameVideo(alien, video("ALIEN", "anna", Duration(1, 57, 0), 1979)));
  for (const Selection& other : {video("Aliens", "Anna", Duration(1, 57, 0), 1979),
                                 video("Alien", "Bob", Duration(1, 57, 0), 1979),
                                 video("Alien", "Anna", Duration(1, 57, 1), 1979),
                                 video("Alien", "Anna", Duration(0, 57, 0), 1979),
                                 video("Alien", "Anna", Duration(1, 57, 0), 1986)}) {
    EXPECT_FALSE(sameVideo(alien, other));
    EXPECT_NE(videoDigest(alien), videoDigest(other));
  }
  // Bytes after a text's first zero byte are not part of it, for the rule and its digest alike.
  Selection torn = alien;
  // ALIEN ends at a zero byte at offset 5, so bytes 10 to 13 lie after the text but still inside
  // the title field.
  std::memcpy(reinterpret_cast<char*>(&torn) + 10, "JUNK", 4);
  EXPECT_TRUE(sameVideo(alien, torn));
  EXPECT_EQ(videoDigest(alien), videoDigest(torn));
  std::memcpy(reinterpret_cast<char*>(&torn) + Selection::kOwnerAt + 6, "JUNK", 4);
  EXPECT_EQ(videoDigest(alien), videoDigest(torn));
  // Texts that fill their whole field, with no zero byte after them, against one byte less.
  Selection full = alien, shorter;
  std::memset(reinterpret_cast<char*>(&full), 'T', Selection::kTitleField);
  std::memset(reinterpret_cast<char*>(&full) + Selection::kOwnerAt, 'O', Selection::kOwnerField);
  // Shortens first the title, from 40 bytes to 39, then the owner, by zeroing the last byte of its
  // field.
  for (const std::size_t at : {Selection::kTitleField - 1, Selection::kLengthAt - 1}) {
    shorter = full;
    reinterpret_cast<char*>(&shorter)[at] = '\0';
    EXPECT_FALSE(sameVideo(full, shorter));
    EXPECT_NE(videoDigest(full), videoDigest(shorter));
  }
}

TEST(SameVideo, PlacesKeepTheFirstOfEachVideoAcrossGrowth) {
  VideoPlaces places;
  for (int i = 0; i < 5000; ++i) {
    EXPECT_FALSE(places.firstPlace(video("T" + std::to_string(i), "O", Duration(), i), i));
  }
  for (int i = 0; i < 5000; i += 7) {
    // "t7" is stored as "T7" and must give 7; the place offered now, 9007, is above all those of
    // the first loop.
    EXPECT_EQ(places.firstPlace(video("t" + std::to_string(i), "o", Duration(), i), 9000 + i), i);
  }
}

}  // namespace
