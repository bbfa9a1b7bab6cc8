// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The companion on a collection with damaged records: every reader shows every record and names
// the damaged ones, every writer works and copies their bytes as they are, `check` names them
// and `repair` mends them with the least change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/file_mgr.h"
#include "tests/cli/cli_process.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using DamagedCollectionTest = RecordFileTest;

// Enough records that a few damaged ones stay a small part of the file, as one made mostly of
// damaged records isn't taken for a collection. The damage below uses numbers 1, 3, 11 and 21, so
// 21 has to stay the last.
constexpr int kCount = 21;

// Title, minutes and year follow from the number, so any record can be made again for comparison:
// number 11 is FILM 11 with 1:11:00 and the year 1981.
std::string record(int number) {
  return recordBytes("FILM " + std::to_string(number), "ANNA", 1, number % 60, 0, 1970 + number);
}

std::string collection() {
  std::string bytes;
  for (int number = 1; number <= kCount; ++number) bytes += record(number);
  return bytes;
}

// Numbers start at 1, as in the companion's messages, so record 1 is at offset 0.
std::string recordAt(const std::string& bytes, int number) {
  return bytes.substr(static_cast<std::size_t>(number - 1) * kRecord, kRecord);
}

// One way a record is damaged, and what repair makes of it.
struct Damage {
  // The number starts at 1, and `at` is the offset inside that record, not inside the file.
  int number;
  std::size_t at;
  std::string bytes;
  std::string words;     // what the companion says of it
  std::string repaired;  // the record once repaired
};

struct DamagedFile {
  const char* what;
  std::vector<Damage> damage;
};

// Writes over as many bytes as it is given, so the record keeps its length and the fields after
// the place stay where they were.
std::string withBytes(std::string record, std::size_t at, const std::string& bytes) {
  record.replace(at, bytes.size(), bytes);
  return record;
}

// Byte 39 is the last of the title's 40. The title ends at its own zero byte long before, so
// nothing readable is lost and repair can give back the original record.
Damage flipped(int number) {
  return {number, 39, "\x01", "the title block does not end in its 2 zero bytes", record(number)};
}

// With all 40 bytes filled, repair has to give up the last two for the zero bytes: 38 letters
// stay. The owner, from byte 40 on, is untouched.
const Damage kNoTitleEnd{11, 0, std::string(40, 'T'), "the title does not end inside its 40 bytes",
                         withBytes(record(11), 0, std::string(38, 'T') + std::string(2, '\0'))};
// The owner's block is bytes 40 to 91 and ends in three zero bytes, so 49 letters of the 52 stay
// after repair. This is the last record, so reading on past its end would leave the file's data.
const Damage kNoOwnerEnd{21, 40, std::string(52, 'O'), "the owner does not end inside its 52 bytes",
                         withBytes(record(21), 40, std::string(49, 'O') + std::string(3, '\0'))};

// Copies the damage defined above, so it has to come after it: objects like these are set up in
// the order they stand in the file.
const DamagedFile kFiles[] = {
    {"the first record's terminator flipped", {flipped(1)}},
    {"the third record's terminator flipped", {flipped(3)}},
    {"a middle title block with no zero byte", {kNoTitleEnd}},
    {"the last owner block with no terminator", {kNoOwnerEnd}},
    {"several damaged records", {flipped(1), flipped(3), kNoTitleEnd, kNoOwnerEnd}},
};

// Damages a fresh collection by overwriting in place. The size stays a whole number of records, so
// the damaged bytes are the only thing wrong with the file.
std::string damagedBytes(const DamagedFile& file) {
  std::string bytes = collection();
  for (const Damage& d : file.damage) {
    bytes.replace(static_cast<std::size_t>(d.number - 1) * kRecord + d.at, d.bytes.size(), d.bytes);
  }
  return bytes;
}

bool isDamagedIn(const DamagedFile& file, int number) {
  for (const Damage& d : file.damage) {
    if (d.number == number) return true;
  }
  return false;
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Every reader: each record shown, the damaged ones named on standard error with what mends them.
TEST_F(DamagedCollectionTest, EveryReaderShowsEveryRecordAndNamesTheDamagedOnes) {
  // Each command with the number of lines it must print: one per record plus one, or plus two for
  // JSON. 0 means that the lines are not counted. The empty search text of `find` matches all the
  // records.
  const std::vector<std::pair<std::vector<std::string>, std::size_t>> readers = {
      {{"list", path()}, kCount + 1},
      {{"list", "--sort", "title", path()}, kCount + 1},
      {{"export", path()}, kCount + 1},
      {{"export", "--spreadsheet", path()}, kCount + 1},
      {{"export", "--format", "json", path()}, kCount + 2},
      {{"find", path(), ""}, kCount + 1},
      {{"stats", path()}, 0},
      {{"export", "--format", "xlsx", path()}, 0},
  };
  for (const DamagedFile& file : kFiles) {
    const std::string bytes = damagedBytes(file);
    writeFile(path(), bytes);
    std::string named;
    // Builds the exact text for standard error: a line for each damaged record, then one line that
    // sums up, with its wording chosen by whether there is one or more.
    for (const Damage& d : file.damage) {
      named += "video-records-cli: " + path() + ": record " + std::to_string(d.number) + ": " +
               d.words + "\n";
    }
    const std::size_t count = file.damage.size();
    named += "video-records-cli: " + path() + ": " + std::to_string(count) +
             (count == 1 ? " damaged record, shown as far as it can be read; `"
                         : " damaged records, shown as far as it can be read; `") +
             "video-records-cli repair " + path() + "` makes " + (count == 1 ? "it" : "them") +
             " whole\n";
    for (const auto& [args, outLines] : readers) {
      SCOPED_TRACE(std::string(file.what) + ", " + args[0] + " " + args[1]);
      const CliRun run = runCli(args);
      // Damage is reported but is no failure for a reader, so the status stays 0. The file is
      // compared after each command because reading must not mend or change it.
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, named);
      if (outLines > 0) {
        EXPECT_EQ(lines(run.out), outLines) << run.out;
      }
      EXPECT_TRUE(sameBytes(readFile(path()), bytes));
    }
  }
  // A damaged title is read up to the end of its block, never into the owner.
  writeFile(path(), damagedBytes(kFiles[2]));
  const CliRun csv = runCli({"export", path()});
  EXPECT_NE(csv.out.find(std::string(40, 'T') + ",ANNA,1,11,0,1981\r\n"), std::string::npos)
      << csv.out;
}

TEST_F(DamagedCollectionTest, ManyDamagedRecordsAreNamedUpToFiftyThenCounted) {
  std::string bytes;
  for (int number = 1; number <= 200; ++number) {
    std::string one = record(number);
    // Numbers 3, 6 and so on up to 198 are damaged, 66 in all. The first fifty end at 150, so 153
    // must not be named and 16 are left to count. With the line that sums up, that makes 52 lines
    // on standard error.
    if (number % 3 == 0) one[39] = 'X';
    bytes += one;
  }
  writeFile(path(), bytes);
  const CliRun run = runCli({"list", path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines(run.out), 201u);
  EXPECT_EQ(lines(run.err), 52u) << run.err;
  EXPECT_NE(run.err.find(": record 150: the title"), std::string::npos);
  EXPECT_EQ(run.err.find(": record 153: "), std::string::npos);
  EXPECT_NE(run.err.find(": and 16 more damaged records\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(": 66 damaged records, shown"), std::string::npos) << run.err;
}

// `check` names each damaged record and ends with 1; `repair` mends each with the least change,
// names it, keeps the old file for `undo`; a second repair finds nothing to do.
TEST_F(DamagedCollectionTest, CheckNamesTheDamageAndRepairMendsIt) {
  for (const DamagedFile& file : kFiles) {
    SCOPED_TRACE(file.what);
    // Clears the backup of the round before, so the one compared below can only come from this
    // round's repair.
    std::filesystem::remove_all(path() + "~");
    const std::string bytes = damagedBytes(file);
    writeFile(path(), bytes);
    const CliRun check = runCli({"check", path()});
    EXPECT_EQ(check.status, 1);
    for (const Damage& d : file.damage) {
      EXPECT_NE(check.out.find("record " + std::to_string(d.number) + ": " + d.words + "\n"),
                std::string::npos)
          << check.out;
    }
    EXPECT_NE(check.out.find(" makes "), std::string::npos) << check.out;

    const CliRun repair = runCli({"repair", path()});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_EQ(lines(repair.out), file.damage.size() + 1) << repair.out;
    EXPECT_NE(repair.out.find(std::to_string(file.damage.size()) +
                              (file.damage.size() == 1 ? " record" : " records") + " repaired in " +
                              path() + "; the old file kept as " + path() + "~\n"),
              std::string::npos)
        << repair.out;
    const std::string repaired = readFile(path());
    // The records are cut out by their offsets below, so the sizes have to agree first; otherwise
    // the comparisons would be of shifted records.
    ASSERT_EQ(repaired.size(), bytes.size());
    // Checks that repair leaves its neighbours alone: a record without damage has the same bytes
    // before and after.
    for (int number = 1; number <= kCount; ++number) {
      if (!isDamagedIn(file, number)) {
        EXPECT_TRUE(sameBytes(recordAt(repaired, number), recordAt(bytes, number))) << number;
      }
    }
    for (const Damage& d : file.damage) {
      EXPECT_TRUE(sameBytes(recordAt(repaired, d.number), d.repaired)) << d.number;
    }
    EXPECT_TRUE(sameBytes(readFile(path() + "~"), bytes));
    EXPECT_EQ(runCli({"check", path()}).status, 0);

    // A repair with nothing to do must not write a backup: it would replace the damaged original
    // with the mended file, and `undo` below could no longer bring the original back.
    const CliRun again = runCli({"repair", path()});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out,
              path() + ": no damaged record, nothing to repair; the file is as it was\n");
    EXPECT_TRUE(sameBytes(readFile(path()), repaired));
    EXPECT_TRUE(sameBytes(readFile(path() + "~"), bytes)) << "the backup stays the one before";

    EXPECT_EQ(runCli({"undo", path()}).status, 0);
    EXPECT_TRUE(sameBytes(readFile(path()), bytes));
  }
  // A collection with nothing to mend: no change and no backup.
  std::filesystem::remove_all(path() + "~");
  writeFile(path(), collection());
  EXPECT_EQ(runCli({"repair", path()}).status, 0);
  EXPECT_FALSE(exists(path() + "~"));
}

// Every writer works on a damaged collection and copies the damaged records' bytes as they are.
TEST_F(DamagedCollectionTest, EveryWriterKeepsTheDamagedBytesAsTheyAre) {
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nDUNE,LYNCH,2,17,0,1984\n");
  const std::string dune = recordBytes("DUNE", "LYNCH", 2, 17, 0, 1984);
  // One way to change the file, with a function that works out the expected bytes from those
  // before. The commands touch record 2 or append, and record 2 is damaged in none of the files,
  // so the damaged bytes have to come through unchanged.
  struct Writer {
    const char* what;
    std::function<void()> run;
    std::function<std::string(const std::string&)> expected;
  } writers[] = {
      {"SUBMIT",
       [&] {
         // Writes through the storage class directly, in the order open, write, close. The
         // position -1 appends, as the expected bytes show.
         FileMgr<Selection> files;
         files.setFileName(path().c_str());
         const Selection video = selectionFrom(dune);
         files.openWrite();
         files.writeRecord(&video, kRecord, -1);
         files.closeWrite();
       },
       [&](const std::string& bytes) { return bytes + dune; }},
      {"import",
       [&] {
         EXPECT_EQ(runCli({"import", path("in.csv"), path()}).status, 0);
       },
       [&](const std::string& bytes) { return bytes + dune; }},
      {"edit",
       [&] {
         EXPECT_EQ(runCli({"edit", path(), "2", "--year", "2001"}).status, 0);
       },
       [&](const std::string& bytes) {
         std::string changed = bytes;
         // Record 2 starts at kRecord and its year is at offset 104, so only that number may
         // differ.
         putInt(changed, kRecord + 104, 2001);
         return changed;
       }},
      {"delete",
       [&] {
         EXPECT_EQ(runCli({"delete", path(), "2"}).status, 0);
       },
       [&](const std::string& bytes) {
         // The records after the deleted one move up by one place, so a damaged record 3 has to be
         // copied as it is to its new place.
         return bytes.substr(0, kRecord) + bytes.substr(2 * kRecord);
       }},
  };
  for (const DamagedFile& file : kFiles) {
    for (const Writer& writer : writers) {
      SCOPED_TRACE(std::string(file.what) + ", " + writer.what);
      const std::string bytes = damagedBytes(file);
      writeFile(path(), bytes);
      writer.run();
      EXPECT_TRUE(sameBytes(readFile(path()), writer.expected(bytes)));
    }
  }
}

// A delete that would leave mostly damaged records, which no command could then open, is
// refused with what to do first; after a repair it goes through.
TEST_F(DamagedCollectionTest, ADeleteNeverLeavesAFileNothingCanOpen) {
  std::string bytes = record(1) + record(2) + record(3);
  // Damages the last byte of record 3's title block, so deleting records 1 and 2 would leave a
  // file with nothing but a damaged record.
  bytes[2 * kRecord + 39] = '\x01';
  writeFile(path(), bytes);
  const CliRun refused = runCli({"delete", path(), "1-2"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "video-records-cli: " + path() +
                             ": the records left would be mostly damaged ones, which no command "
                             "could tell from another program's file; nothing was changed "
                             "(`video-records-cli repair " +
                             path() + "` first)\n");
  EXPECT_TRUE(sameBytes(readFile(path()), bytes));
  // A refused delete must come before the backup too; one made here would take the place of an
  // older backup although nothing had changed.
  EXPECT_FALSE(exists(path() + "~"));
  ASSERT_EQ(runCli({"repair", path()}).status, 0);
  EXPECT_EQ(runCli({"delete", path(), "1-2"}).status, 0);
  EXPECT_TRUE(sameBytes(readFile(path()), record(3)));
}

}  // namespace
