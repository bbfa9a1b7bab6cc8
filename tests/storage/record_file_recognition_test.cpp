// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/record_file_recognition.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "storage/batch_append.h"
#include "storage/record_file_rewrite.h"
#include "storage/record_reader.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using RecordFileRecognitionTest = RecordFileTest;

// Checks which bytes are taken for a record file and that code opening a file by name refuses the
// rest. The first test writes each sample to disk and compares the reason given for it, where no
// reason means the file is accepted. The second covers a descriptor that cannot be read and the
// sentence built around a reason. The last runs five ways of using a file on each foreign sample;
// every run starts from freshly written bytes and then checks both the contents and the folder.
std::string records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += recordBytes("ALIEN " + std::to_string(i), "ME", 1, 2, 3);
  return bytes;
}

// Bytes that look like nothing in particular, the same in every run.
std::string scrambled(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    // The unsigned state wraps modulo 2^32, which is well defined, so the sequence is the same on
    // every platform. The byte comes from the top bits because the low bits of such a generator
    // repeat after short periods.
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Whole records and an incomplete tail are held to different rules. A whole record passes on the
// zero bytes that end its text blocks, so hours of -5 and a title of 0xFF bytes are accepted. A
// tail is judged by its content: hours of 24 are refused, and so is text that is not UTF-8, though
// a character cut off by the end of the file is allowed.
TEST_F(RecordFileRecognitionTest, TellsRecordFilesFromOtherFiles) {
  const std::string one = recordBytes("ALIEN", "ME", 1, 52, 30, 1979);
  std::string garbledMiddle = records(30);
  // Overwrites bytes 1080 to 1187, the eleventh of thirty records, so the first and last records
  // stay intact.
  garbledMiddle.replace(10 * kRecord, kRecord, std::string(kRecord, 'x'));
  // Records in a reason count from 1, and a tail is what is left after dividing by 108. Three
  // records and a newline are 325 bytes, which leaves "its last 1 bytes"; a file shorter than one
  // record has no "last" in its reason.
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> reason;
  } cases[] = {
      {"an empty file", "", std::nullopt},
      {"one record", one, std::nullopt},
      {"the longest texts",
       recordBytes(std::string(38, '\xFF'), std::string(49, '\x01'), -5, 99, 99, -1), std::nullopt},
      {"records and a torn record", records(20) + one.substr(0, 50), std::nullopt},
      {"a torn record alone, a character cut", std::string("CAF\xC3", 4), std::nullopt},
      {"a torn record ending in the disk's zero fill",
       records(2) + std::string("ALIEN\0\0", 7) + std::string(60, '\0'), std::nullopt},
      {"records and a tail of zeros", records(3) + std::string(50, '\0'), std::nullopt},
      // Only the ends are judged; the middle is check's to report.
      {"a garbled record in the middle", garbledMiddle, std::nullopt},

      {"a note of 40 bytes", "Remember: call Anna about the DVD box.\n\n",
       "its 40 bytes cannot begin a record: the title has lower-case letters"},
      {"a CSV",
       std::string("title,owner,hours,minutes,seconds,year\nALIEN,ME,1,52,30,1979\n") +
           "BLADE RUNNER,ME,1,57,0,1982\nHEAT,YOU,2,50,0,1995\n",
       "record 1 has no zero bytes at the end of its title block"},
      {"a CSV in capitals of two records' size", std::string(2 * kRecord - 1, 'A') + "\n",
       "record 1 has no zero bytes at the end of its title block"},
      {"another binary", scrambled(5 * kRecord),
       "record 1 has no zero bytes at the end of its title block"},
      {"another binary with a tail", scrambled(70),
       "its 70 bytes cannot begin a record: the title has lower-case letters"},
      {"a picture's start", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       "its 16 bytes cannot begin a record: the title has control characters"},
      {"a text in Latin-1", "CAF\xC9 NOIR",
       "its 9 bytes cannot begin a record: the title is not UTF-8"},
      {"an archive's start", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10),
       "its 10 bytes cannot begin a record: the title has control characters"},
      {"records and a newline", records(3) + "\n",
       "its last 1 bytes cannot begin a record: the title has control characters"},
      {"bytes after a title's end", records(1) + std::string("AB\0C", 4),
       "its last 4 bytes cannot begin a record: the title block has bytes after the text's end"},
      {"an empty title before an owner", std::string(40, '\0') + "ME",
       "its 42 bytes cannot begin a record: the title is empty"},
      {"an owner too long", std::string("A\0", 2) + std::string(38, '\0') + std::string(50, 'O'),
       "its 90 bytes cannot begin a record: the owner is longer than 49 bytes"},
      {"hours above their range", recordBytes("A", "B", 24).substr(0, 100),
       "its 100 bytes cannot begin a record: the hours are above 23"},
      {"a bad last record", records(20) + std::string(kRecord, 'Z'),
       "record 21 has no zero bytes at the end of its title block"},
      {"a bad owner block", recordBytes("A", std::string(50, 'O')),
       "record 1 has no zero bytes at the end of its owner block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path();
    writeFile(file, c.bytes);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An offset other than 0 shows two things: judging must still start from the file's beginning,
    // and it must leave the caller's position alone.
    ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
    EXPECT_EQ(notRecordFileReason(fd), c.reason);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3) << "the offset moved";
    ::close(fd);
  }
}

// The contents are two good records, so only the descriptor can cause the refusal. Opening it
// write-only makes reads fail with EBADF even for root, whom permission bits would not stop.
TEST_F(RecordFileRecognitionTest, AFileThatCannotBeReadIsNoRecordFile) {
  const std::string file = path();
  writeFile(file, records(2));
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(judgeRecordFile(fd).kind, RecordFileVerdict::Kind::unreadable);
  EXPECT_EQ(notRecordFileReason(fd), "it cannot be read to tell: Bad file descriptor");
  ::close(fd);
  // The next test looks for this same opening phrase in the refusals it collects.
  EXPECT_EQ(notRecordFileText("record 1 has no zero bytes at the end of its title block"),
            "not a video records file (record 1 has no zero bytes at the end of its title block)");
}

// Each writer of the core and the companion's reader, on each kind of file that is not a record
// file: refused, and not a byte changed nor a name added beside it.
TEST_F(RecordFileRecognitionTest, EveryWriterAndReaderLeavesAnotherFileAsItWas) {
  const Selection record = makeSelection("ALIEN", "RIDLEY");
  const std::string file = path();
  // Each run returns an exception's name or a failure's reason, and "none" if the file was
  // accepted, which the check in the loop below then reports as a failure.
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
         // Keeps the foreign bytes while the file is emptied, since an empty file is accepted and
         // can be opened. They are then written back over the same file, so the refusal has to
         // come from the write.
         const std::string other = readFile(file);
         writeFile(file, "");
         FileMgr<Selection> files;
         files.setFileName(file.c_str());
         // Stands outside thrown(), so a refusal already at this point fails the test instead of
         // passing for the one expected from writeRecord.
         files.openWrite();
         // The same file, its contents now another program's.
         std::ofstream(file, std::ios::binary | std::ios::in).write(other.data(), other.size());
         return thrown([&] { files.writeRecord(&record, kRecord, -1); });
       }},
      {"an import",
       [&] {
         // Opening alone must refuse; no record is ever handed over.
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
         // Drops the file's name and the two characters after it, so that what remains can be
         // compared from its start like the other reasons.
         return reader ? std::string("none") : reader.failure().text().substr(file.size() + 2);
       }},
  };
  for (const OtherFile& other : otherFiles()) {
    for (const Use& use : uses) {
      SCOPED_TRACE(std::string(other.what) + ", " + use.what);
      // Written anew for each use, so that damage done by one cannot be blamed on the next.
      writeFile(file, other.bytes);
      const std::string threw = use.run();
      // These two names carry no reason text, so they count as refusals as they are; anything else
      // must begin with the common phrase.
      if (threw != "OpenWriteError" && threw != "FileWriteError") {
        EXPECT_TRUE(threw.starts_with("not a video records file (")) << threw;
      }
      EXPECT_TRUE(sameBytes(readFile(file), other.bytes));
      // A backup such as "videos.dat~" or a leftover scratch file would show up here as a second
      // name.
      EXPECT_EQ(filesIn(dir_), std::set<std::string>{"videos.dat"});
    }
  }
}

}  // namespace
