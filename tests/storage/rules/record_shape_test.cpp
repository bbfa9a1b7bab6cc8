// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/rules/record_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

// A record whose block at `at` holds `bytes` from its start, the rest as recordBytes made it.
std::string with(std::string record, std::size_t at, const std::string& bytes) {
  record.replace(at, bytes.size(), bytes);
  return record;
}

// Each damaged record made whole: the words for the damage, the texts before and after, and the
// record repair leaves, every byte of it; whether that is a record as set() writes one is known
// before, without the words.
TEST(RecordShape, RepairMendsEachDamagedBlockWithTheLeastChange) {
  const std::string plain = recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979);
  const std::string title38 = std::string(37, 'T') + "\xC3";  // a character cut at byte 38
  struct Case {
    const char* what;
    std::string record;
    std::vector<std::string> damage;
    std::vector<RepairedField> repaired;
    std::string after;
  } cases[] = {
      {"a whole record", plain, {}, {}, plain},
      {"an odd byte at the title block's end",
       with(plain, 39, "\x01"),
       {"the title block does not end in its 2 zero bytes"},
       {{EntryField::title, "ALIEN", "ALIEN"}},
       plain},
      {"a title block with no zero byte",
       with(plain, 0, std::string(40, 'T')),
       {"the title does not end inside its 40 bytes"},
       {{EntryField::title, std::string(40, 'T'), std::string(38, 'T')}},
       with(plain, 0, std::string(38, 'T') + std::string(2, '\0'))},
      {"a title of 39 bytes",
       with(plain, 0, std::string(39, 'T')),
       {"the title is longer than 38 bytes"},
       {{EntryField::title, std::string(39, 'T'), std::string(38, 'T')}},
       with(plain, 0, std::string(38, 'T') + std::string(2, '\0'))},
      {"a character cut short at the new end",
       with(plain, 0, title38 + "\xA9X"),
       {"the title does not end inside its 40 bytes"},
       {{EntryField::title, title38 + "\xA9X", std::string(37, 'T')}},
       with(plain, 0, std::string(37, 'T') + std::string(3, '\0'))},
      {"an owner block with no terminator",
       with(plain, 40, std::string(52, 'O')),
       {"the owner does not end inside its 52 bytes"},
       {{EntryField::owner, std::string(52, 'O'), std::string(49, 'O')}},
       with(plain, 40, std::string(49, 'O') + std::string(3, '\0'))},
      {"both blocks",
       with(with(plain, 38, "XY"), 91, "Z"),
       {"the title block does not end in its 2 zero bytes",
        "the owner block does not end in its 3 zero bytes"},
       {{EntryField::title, "ALIEN", "ALIEN"}, {EntryField::owner, "RIDLEY", "RIDLEY"}},
       plain},
      {"odd bytes after the title's end, which the repair keeps",
       with(with(plain, 6, "Q"), 39, "\x01"),
       {"the title block does not end in its 2 zero bytes"},
       {{EntryField::title, "ALIEN", "ALIEN"}},
       with(plain, 6, "Q")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Selection record = selectionFrom(c.record);
    EXPECT_EQ(isDamaged(record), !c.damage.empty());
    EXPECT_EQ(damageOf(record), c.damage);
    const bool mendsToWritten = mendsToWrittenRecord(record);
    const std::vector<RepairedField> repaired = repairRecord(record);
    EXPECT_EQ(mendsToWritten, isWrittenRecord(record));
    ASSERT_EQ(repaired.size(), c.repaired.size());
    for (std::size_t i = 0; i < repaired.size(); ++i) {
      EXPECT_EQ(repaired[i].field, c.repaired[i].field);
      EXPECT_EQ(repaired[i].before, c.repaired[i].before);
      EXPECT_EQ(repaired[i].after, c.repaired[i].after);
    }
    EXPECT_TRUE(sameBytes(bytesOf(record), c.after));
    EXPECT_FALSE(isDamaged(record));
    EXPECT_TRUE(repairRecord(record).empty()) << "a second repair changes nothing";
  }
}

// The evidence a collection is judged by: what set() writes, and what it never does.
TEST(RecordShape, AWrittenRecordIsTextThenZeroBytes) {
  Selection set;
  std::string title = "a\ttab and DEL\x7F", owner = "";
  set.set(title.data(), owner.data(), Duration(1, 2, 3), 1999);
  struct Case {
    const char* what;
    std::string record;
    bool written;
  } cases[] = {
      {"what set() stores, a tab and an empty owner too", bytesOf(set), true},
      {"the default record", bytesOf(Selection()), true},
      {"no text at all", std::string(kRecord, '\0'), false},
      {"UTF-32 text",
       [] {
         std::string text;
         for (int i = 0; i < 27; ++i) text += std::string("A\0\0\0", 4);
         return text;
       }(),
       false},
      {"bytes after the title's end", with(bytesOf(Selection()), 10, "X"), false},
      {"a damaged record", with(bytesOf(Selection()), 39, "X"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isWrittenRecord(selectionFrom(c.record)), c.written);
  }
}

}  // namespace
