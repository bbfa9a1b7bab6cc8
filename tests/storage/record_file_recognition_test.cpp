// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/record_file_recognition.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "storage/file/batch_append.h"
#include "storage/file/record_file_rewrite.h"
#include "storage/file/record_reader.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using RecordFileRecognitionTest = RecordFileTest;

// The number in each title makes the records differ, so a record lost, moved or doubled shows up
// when bytes are compared. The titles are in capitals because a lower-case letter is one of the
// grounds on which a title is refused.
std::string records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += recordBytes("ALIEN " + std::to_string(i), "ME", 1, 2, 3);
  return bytes;
}

// Bytes that look like nothing in particular, the same in every run.
std::string scrambled(std::size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed gives the same bytes in each run, and the unsigned arithmetic wraps at 32 bits
  // by definition.
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    // The top byte is taken because the low bits of such a generator repeat after a short period.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A collection with byte `at` of record `number` (from 1) set to `value`.
std::string damaged(int count, std::initializer_list<int> numbers, std::size_t at = 39,
                    char value = '\x01') {
  // A record is 108 bytes: the title block in bytes 0 to 39, the owner block in 40 to 91, then
  // four numbers of four bytes. The default `at` of 39 is thus the last byte of the title block,
  // and 91 that of the owner block; both are zero in a sound record. Record 3 with the default is
  // changed at offset 2 * 108 + 39 = 255.
  std::string bytes = records(count);
  for (const int number : numbers)
    bytes[static_cast<std::size_t>(number - 1) * kRecord + at] = value;
  return bytes;
}

// Whole records are judged by majority and a tail by whether it could begin a record. Ten damaged
// records of 21 still pass and eleven do not; a lone damaged record is already 1 of 1 and is
// refused.
TEST_F(RecordFileRecognitionTest, TellsRecordFilesFromOtherFiles) {
  const std::string one = recordBytes("ALIEN", "ME", 1, 52, 30, 1979);
  std::string garbledMiddle = records(30);
  // The replacement has the length of the record it covers, so the 19 records after it stay on
  // their boundaries.
  garbledMiddle.replace(10 * kRecord, kRecord, std::string(kRecord, 'x'));
  // Control characters are allowed in a title, so neither a tab nor a line end may turn a torn
  // record into a text file.
  std::string tabbed = recordBytes("A\tB\x7F\n", "ME", 1, 2, 3);
  struct Case {
    const char* what;
    // Contents with zero bytes inside are built with an explicit length, since a plain literal
    // would end at the first zero.
    std::string bytes;
    // No reason means that the file is taken for a record file; otherwise the whole text must
    // match, counts included.
    std::optional<std::string> reason;
  } cases[] = {
      {"an empty file", "", std::nullopt},
      {"one record", one, std::nullopt},
      {"the longest texts",
       recordBytes(std::string(38, '\xFF'), std::string(49, '\x01'), -5, 99, 99, -1), std::nullopt},
      {"an empty owner, as set() stores one", recordBytes("ALIEN", ""), std::nullopt},
      {"records and a torn record", records(20) + one.substr(0, 50), std::nullopt},
      {"a torn record alone, a character cut", std::string("CAF\xC3", 4), std::nullopt},
      {"a torn record ending in the disk's zero fill",
       records(2) + std::string("ALIEN\0\0", 7) + std::string(60, '\0'), std::nullopt},
      {"records and a tail of zeros", records(3) + std::string(50, '\0'), std::nullopt},
      {"records and a record of zeros a crash left", records(1) + std::string(kRecord, '\0'),
       std::nullopt},
      {"records and a newline: a title may be one", records(3) + "\n", std::nullopt},
      // Damage in any record, as long as such records are not the most.
      {"a garbled record in the middle", garbledMiddle, std::nullopt},
      {"the first record damaged", damaged(21, {1}), std::nullopt},
      {"the third record damaged", damaged(21, {3}), std::nullopt},
      {"the last record damaged", damaged(21, {21}), std::nullopt},
      {"a title block with no zero byte", damaged(21, {11}), std::nullopt},
      {"an owner block with no terminator", damaged(21, {5}, 91, 'Z'), std::nullopt},
      {"ten of 21 records damaged", damaged(21, {1, 2, 3, 4, 5, 11, 12, 13, 14, 21}), std::nullopt},

      {"a note of 40 bytes", "Remember: call Anna about the DVD box.\n\n", "a text file"},
      {"a CSV",
       std::string("title,owner,hours,minutes,seconds,year\nALIEN,ME,1,52,30,1979\n") +
           "BLADE RUNNER,ME,1,57,0,1982\nHEAT,YOU,2,50,0,1995\n",
       "a CSV or another text file"},
      {"a text in capitals of two records' size", std::string(2 * kRecord - 1, 'A') + "\n",
       "a text file"},
      {"a text in UTF-16", std::string("\xFF\xFEH\0e\0a\0t\0", 10), "a text file in UTF-16"},
      {"another binary", scrambled(5 * kRecord),
       "another program's file (0 of its 5 records are video records)"},
      {"another binary with a tail", scrambled(70),
       "its 70 bytes cannot begin a video record (the title has lower-case letters)"},
      {"a picture's start", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       "its 16 bytes cannot begin a video record (the title is not UTF-8)"},
      {"a text in Latin-1", "CAF\xC9 NOIR", "a text file"},
      {"records and a bad tail", records(3) + std::string("AB\0C", 4),
       "its last 4 bytes cannot begin a video record (the title block has bytes after the "
       "text's end)"},
      {"an empty title before an owner", std::string(40, '\0') + "ME",
       "its 42 bytes cannot begin a video record (the title is empty)"},
      {"an owner too long", std::string("A\0", 2) + std::string(38, '\0') + std::string(50, 'O'),
       "its 90 bytes cannot begin a video record (the owner is longer than 49 bytes)"},
      {"hours above their range", recordBytes("A", "B", 24).substr(0, 100),
       "its 100 bytes cannot begin a video record (the hours are above 23)"},
      {"a single record, damaged", recordBytes("A", std::string(51, 'O')),
       "most of its records do not end in the zero bytes of a video record (1 of its 1 record)"},
      {"eleven of 21 records damaged", damaged(21, {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 21}),
       "most of its records do not end in the zero bytes of a video record (11 of its 21 "
       "records)"},
  };
  // The cuts run from 1 to 107 bytes, so the tail ends once at each place inside a record: in the
  // title, in the padding, in the owner and in the middle of a number.
  for (std::size_t cut = 1; cut < kRecord; ++cut) {
    SCOPED_TRACE("a title with a tab and a line end, cut after " + std::to_string(cut));
    EXPECT_EQ(notRecordFileReason(records(2) + tabbed.substr(0, cut)), std::nullopt);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path();
    writeFile(file, c.bytes);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An offset other than zero shows both mistakes: judging from the current position instead of
    // the start, and leaving the offset at the start or the end. Seeking past the end is allowed,
    // so this holds for the empty file too.
    ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
    EXPECT_EQ(notRecordFileReason(fd), c.reason);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3) << "the offset moved";
    ::close(fd);
  }
  for (const OtherFile& other : otherFiles()) {
    SCOPED_TRACE(other.what);
    // Only the refusal matters here; the wording for each kind is pinned by the table above.
    EXPECT_NE(notRecordFileReason(other.bytes), std::nullopt);
  }
}

// A large file is judged by runs of records spread over it: a few damaged ones anywhere never
// decide the verdict, and what the program itself does to the file keeps it a collection.
TEST_F(RecordFileRecognitionTest, TheVerdictDoesNotHangOnWhereTheDamageIs) {
  const int count = 10000;
  // The damage starts at records 1, 998, 1995 and so on to 9971, so it falls on different places
  // relative to the runs looked at.
  for (int first = 1; first <= count; first += 997) {
    SCOPED_TRACE("damage from record " + std::to_string(first));
    std::string bytes = records(count);
    // The second condition stops at the end of the file: from record 9971 only 30 records are
    // damaged, not 40.
    for (int i = 0; i < 40 && first + i <= count; ++i) {
      bytes[static_cast<std::size_t>(first - 1 + i) * kRecord + 39] = 'X';
    }
    EXPECT_EQ(notRecordFileReason(bytes), std::nullopt);
  }
  // The odd record among the last ones once a delete has cut the file short.
  std::string bytes = damaged(30, {16});
  // At 16 records left the damaged one has become the last. Each cut is a whole number of records,
  // so no tail takes part in the verdict.
  for (int left = 30; left >= 16; --left) {
    SCOPED_TRACE(std::to_string(left) + " records left");
    EXPECT_EQ(notRecordFileReason(std::string_view(bytes).substr(0, left * kRecord)), std::nullopt);
  }
  // Most of a large file's records damaged: refused, whichever are looked at.
  std::string unended = records(count);
  for (int i = 0; i < count; ++i) {
    // Byte 38 is where the longest title, of 38 bytes, has its terminating zero. Three records of
    // each four lose it, 7500 in all.
    if (i % 4 != 0) unended[static_cast<std::size_t>(i) * kRecord + 38] = 'X';
  }
  // 48 of 64 is the same three quarters as in the whole file, and the count shows that a sample
  // was judged, not all 10000 records.
  EXPECT_EQ(notRecordFileReason(unended),
            "most of its records do not end in the zero bytes of a video record (48 of the 64 "
            "records looked at)");
}

// A change that must keep the file a collection is refused exactly when the file it would leave
// gets the verdict of no collection, for every size and every mix of damaged records, so that no
// such change leaves a file nothing can open; refused, it changes nothing.
TEST_F(RecordFileRecognitionTest, AChangeKeepingTheCollectionIsRefusedByTheVerdictOfItsNewFile) {
  // The state is carried on from one combination to the next, so each gets its own mix of damage,
  // yet a failing one comes back in the next run.
  std::uint32_t state = 7;
  // 64 and 65 lie on either side of the 64 records looked at in a large file, and the percentages
  // crowd around one half, where the verdict turns.
  for (const int count : {1, 2, 3, 5, 21, 64, 65, 100, 1000}) {
    for (const int percent : {0, 30, 45, 50, 55, 70, 100}) {
      SCOPED_TRACE(std::to_string(count) + " records, " + std::to_string(percent) + "% damaged");
      const std::string before = records(count);
      std::string bytes = before;
      for (int i = 0; i < count; ++i) {
        state = state * 1103515245 + 12345;
        if (static_cast<int>((state >> 16) % 100) < percent) {
          bytes[static_cast<std::size_t>(i) * kRecord + 39] = 'X';
        }
        // Some records get an empty title and owner but keep their numbers. This also wipes out an
        // 'X' set just above, so even at 100% these records end their blocks in zeros.
        if (i % 7 == 3) bytes.replace(static_cast<std::size_t>(i) * kRecord, 92, 92, '\0');
      }
      // The file starts out sound, because opening a rewrite already refuses what is no
      // collection; the damage must come in through the pass. The backup of the round before is
      // removed so that the last check below speaks of this round alone.
      writeFile(path(), before);
      ::unlink((path() + "~").c_str());
      FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
      ASSERT_TRUE(rewrite);
      const FileResult<void> replaced =
          rewrite->replaceKeepingCollection([&](std::uint64_t index, void* record) {
            // Each record is overwritten whole and kept, so the file the change would leave is
            // exactly `bytes`.
            std::memcpy(record, bytes.data() + index * kRecord, kRecord);
            return true;
          });
      // The verdict is taken from the bytes in memory, apart from the rewrite, so the two can be
      // held against each other.
      const bool refused = notRecordFileReason(bytes).has_value();
      EXPECT_EQ(!replaced, refused);
      // The failure is read only if there is one; a disagreement has been reported by the line
      // above.
      if (refused && !replaced) {
        EXPECT_EQ(replaced.failure().step, FileStep::leavesNoCollection);
        EXPECT_FALSE(replaced.failure().changeMade);
      }
      EXPECT_TRUE(sameBytes(readFile(path()), refused ? before : bytes));
      // The backup comes into being only with the replacement, so a refusal leaves none.
      EXPECT_EQ(exists(path() + "~"), !refused);
    }
  }
}

// A sparse disk image of 1 GiB holds no video: a SUBMIT is refused and cuts nothing off it, and
// judging it reads a few runs of it, not the whole.
TEST_F(RecordFileRecognitionTest, ASparseImageOfZerosIsRefusedUncut) {
  const std::string file = path();
  // 2^30 is 9942053 * 108 + 100. A store that cut this tail off as a torn record would leave
  // 1073741724 bytes, which the size check below would show.
  const off_t size = off_t{1} << 30;  // 100 bytes after its last whole record
  {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Growing the file this way allocates no data blocks, so a block count of zero afterwards
    // proves that nothing was written.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  }
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  EXPECT_EQ(thrown([&] { files.openWrite(); }), "OpenWriteError");
  struct stat status;
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, size);
  EXPECT_EQ(status.st_blocks, 0) << "not a byte written";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Zeros after real records pass as what a crash left, but here no record holds a video.
  EXPECT_EQ(notRecordFileReason(fd), "a file of nothing but zero bytes, which holds no video");
  ::close(fd);
}

TEST_F(RecordFileRecognitionTest, AFileThatCannotBeReadIsNoRecordFile) {
  const std::string file = path();
  writeFile(file, records(2));
  // Reading from a write-only descriptor fails with EBADF. The contents are two sound records, so
  // the refusal can come only from the failed read.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(judgeRecordFile(fd).kind, RecordFileVerdict::Kind::unreadable);
  EXPECT_EQ(notRecordFileReason(fd), "it cannot be read to tell: Bad file descriptor");
  ::close(fd);
  EXPECT_EQ(notRecordFileText("a text file"),
            "this is not a video collection: a text file; nothing in it was changed");
}

// Each writer of the core and the companion's reader, on each kind of file that is not a record
// file: refused, and not a byte changed nor a name added beside it.
TEST_F(RecordFileRecognitionTest, EveryWriterAndReaderLeavesAnotherFileAsItWas) {
  const Selection record = makeSelection("ALIEN", "RIDLEY");
  const std::string file = path();
  struct Use {
    const char* what;
    std::function<std::string()> run;  // what it threw
  } uses[] = {
      {"binding it in the main window",
       [&] {
         FileMgr<Selection> files;
         files.setFileName(file.c_str());
         return thrown([&] { files.openWrite(); });
       }},
      {"a SUBMIT on a file opened while it was a record file",
       [&] {
         const std::string other = readFile(file);
         // An empty file counts as a record file, so the opening below succeeds and the refusal is
         // left to the store itself.
         writeFile(file, "");
         FileMgr<Selection> files;
         files.setFileName(file.c_str());
         files.openWrite();
         // The same file, its contents now another program's.
         std::ofstream(file, std::ios::binary | std::ios::in).write(other.data(), other.size());
         return thrown([&] { files.writeRecord(&record, kRecord, -1); });
       }},
      {"an import",
       [&] {
         // Here and in the next two uses a refusal comes back as a result, not as an exception.
         // "none" stands for an opening that succeeded, and fails the check on the text below.
         const FileResult<BatchAppend> batch = BatchAppend::open(file.c_str(), kRecord);
         return batch ? std::string("none") : batch.failure().reason;
       }},
      {"an edit or a delete",
       [&] {
         const FileResult<RecordFileRewrite> rewrite =
             RecordFileRewrite::open(file.c_str(), kRecord);
         return rewrite ? std::string("none") : rewrite.failure().reason;
       }},
      {"list, export or check",
       [&] {
         const FileResult<RecordReader> reader = RecordReader::open(file);
         // The failure's text begins with the file name, a colon and a space; dropping these
         // leaves the bare reason, as the other uses give it.
         return reader ? std::string("none") : reader.failure().text().substr(file.size() + 2);
       }},
  };
  for (const OtherFile& other : otherFiles()) {
    for (const Use& use : uses) {
      SCOPED_TRACE(std::string(other.what) + ", " + use.what);
      // The file is written anew for each use, so that one which did change it cannot spoil the
      // next.
      writeFile(file, other.bytes);
      const std::string threw = use.run();
      // The window's two steps throw exceptions known here by name only; the other uses must give
      // the reason in words.
      if (threw != "OpenWriteError" && threw != "FileWriteError") {
        EXPECT_TRUE(threw.starts_with("this is not a video collection: ")) << threw;
      }
      EXPECT_TRUE(sameBytes(readFile(file), other.bytes));
      // The set holds the one name, so a backup or a scratch file left behind by a refused use
      // would show.
      EXPECT_EQ(filesIn(dir_), std::set<std::string>{"videos.dat"});
    }
  }
}

}  // namespace
