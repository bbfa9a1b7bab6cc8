// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/import/import_columns.h"
#include "cli/import/import_file.h"
#include "cli/terminal/cli_error.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using CsvImportTest = RecordFileTest;

const std::string kHeader = "title,owner,hours,minutes,seconds,year\r\n";

// The columns are shuffled and in mixed case, so a value can land in the right field only by its
// header's name. The record file starts with one whole record and four stray bytes; the expected
// content keeps the record and has the new rows in place of the stray bytes.
TEST_F(CsvImportTest, RowsBecomeRecordsAsTheEntryWindowStoresThem) {
  const std::string before = recordBytes("OLD", "ONE", 1, 2, 3, 1999);
  writeFile(path(), before + "TORN");  // dropped first, as every writer does
  writeFile(path("in.csv"),
            "\xEF\xBB\xBF"  // a byte order mark, as spreadsheets write one
            "YEAR,Title,owner,SECONDS,minutes,hours\r\n"
            "1979,alien,ridley scott,30,52,1\r\n"
            "\r\n"
            "-1,\"quoted, \"\"x\"\"\nsecond line\",zo\xC3\xAB,60,90,24\n"
            "+7," +
                std::string(37, 'a') + "\xC3\xAB" + "b," + std::string(50, 'o') + ",-5,-1,-2\n" +
                "0, padded ,\" x \",59,59,23");

  // Four rows count: the blank line between the first two is no record, and the last row counts
  // although the file ends without a line end.
  EXPECT_EQ(checked(importFile(path("in.csv"), path())).stored, 4u);

  // In the second row 24 hours, 90 minutes and 60 seconds are each past their range and become 0,
  // while the year -1 is kept. In the third, the negative hours, minutes and seconds stay as they
  // are. Upper-casing touches ASCII letters only, so the two bytes of the last letter in the
  // second owner are unchanged.
  EXPECT_EQ(readFile(path()),
            before + recordBytes("ALIEN", "RIDLEY SCOTT", 1, 52, 30, 1979) +
                recordBytes("QUOTED, \"X\"\nSECOND LINE", "ZO\xC3\xAB", 0, 0, 0, -1) +
                // cut before the two-byte letter that would cross the 38th byte
                recordBytes(std::string(37, 'A'), std::string(49, 'O'), -2, -1, -5, 7) +
                // blanks around a text are no part of it, unless it is quoted
                recordBytes("PADDED", " X ", 23, 59, 59, 0));
}

// Fields of every length from 0 to 150 bytes, plain and quoted (with doubled quotes, separators
// and line ends inside), in a file of several of the reader's buffers: each lands on every place
// of the reader's words of 64 bytes and across its buffers' ends, and every row is read whole.
TEST_F(CsvImportTest, FieldsOfEveryLengthAcrossTheReadersWordsAndBuffers) {
  // The CSV and the record bytes it must turn into are built side by side, row by row, so one
  // comparison at the end covers all the rows.
  std::string csv = kHeader, expected;
  for (int round = 0; round < 12; ++round) {
    for (std::size_t size = 0; size <= 150; ++size) {
      std::string title, cell;
      // Shifting the alphabet by the round gives titles of one length different letters in
      // neighbouring rounds, so a field read from the wrong place shows up in the comparison.
      for (std::size_t i = 0; i < size; ++i) title += static_cast<char>('a' + (i + round) % 26);
      // Adding the round to the size moves the choice along, so each length is quoted in four of
      // the twelve rounds and plain in the other eight.
      const bool quoted = (size + round) % 3 == 0;
      // Shorter titles are left alone, which keeps the places apart: size 5 puts the comma at 2
      // and the quote at 1, and size 41 puts comma, quote and line end at 20, 13 and 10.
      if (quoted && size > 4) {
        title[size / 2] = ',';
        title[size / 3] = '"';
        if (size > 40) title[size / 4] = '\n';
      }
      // Size 0 gets one letter, because an empty title is a fault of the row and would stop the
      // whole import.
      if (title.empty()) title = "x";
      if (quoted) {
        cell = "\"";
        // Inside a quoted field a quote is written twice. The title keeps the single one, since
        // that is what must be stored.
        for (const char c : title) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
        cell += "\"";
      } else {
        for (char& c : title) c = c == ',' || c == '"' || c == '\n' ? 'q' : c;
        cell = title;
      }
      // The owner runs from 1 to 60 bytes, on both sides of the 49 that are stored. The minutes
      // below use the same remainder, 0 to 59, so none of them is out of range and turned into 0.
      const std::string owner(size % 60 + 1, 'o');
      csv += cell + "," + owner + ",1," + std::to_string(size % 60) + ",2," +
             std::to_string(1900 + size) + (round % 2 == 0 ? "\r\n" : "\n");
      // Works out the stored form without the importer's help: the title cut to 38 bytes, the
      // owner to 49, ASCII letters in upper case. Cutting by bytes is right here because the texts
      // hold no letter of several bytes.
      std::string stored = title.substr(0, 38);
      for (char& c : stored) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      std::string ownerStored = owner.substr(0, 49);
      for (char& c : ownerStored) c = 'O';
      expected += recordBytes(stored, ownerStored, 1, static_cast<int>(size % 60), 2,
                              1900 + static_cast<int>(size));
    }
  }
  // Guards the test itself: with a CSV of less than three times 65536 bytes, too few fields would
  // cross a buffer's end, and the test would pass without trying what it is for.
  ASSERT_GT(csv.size(), 3u * 65536u);
  writeFile(path("in.csv"), csv);
  EXPECT_EQ(checked(importFile(path("in.csv"), path())).stored, 12u * 151u);
  EXPECT_EQ(readFile(path()), expected);
}

// A header with no rows is a valid import of nothing. The record file is still created, with no
// bytes in it, unlike after a refused CSV, which leaves no file behind.
TEST_F(CsvImportTest, AHeaderAloneStoresNothingAndCreatesTheFile) {
  writeFile(path("in.csv"), kHeader);
  EXPECT_EQ(checked(importFile(path("in.csv"), path())).stored, 0u);
  ASSERT_TRUE(exists(path()));
  EXPECT_EQ(readFile(path()), "");
}

TEST_F(CsvImportTest, ABadRowStoresNothingAndNamesItsLineAndColumn) {
  const std::string good = "A,B,1,2,3,4\r\n";
  // One refused CSV: a label for the failure output, the file's whole content, and a part of the
  // text that the notes and the error together must contain.
  struct Case {
    const char* what;
    // A std::string rather than a C string, because one case holds a zero byte. That case passes
    // its length of 14, without which the text would end after its first letter.
    std::string csv;
    // The line numbers count physical lines. A quoted field with one line end inside takes two
    // lines, a blank line takes one, and CR, LF and CRLF each end a line, so CR followed by CRLF
    // ends two.
    std::string message;
  } cases[] = {
      {"empty CSV", "", "no header row"},
      {"missing column", "title,owner,hours,minutes,seconds\n", "line 1: no column for the year"},
      {"column twice", "title,Title,owner,hours,minutes,seconds,year\n",
       "line 1: the column \"title\" twice"},
      {"quote left open", kHeader + good + "\"A,B,1,2,3,4\n",
       "line 3: a quoted field is never closed"},
      {"quote inside an unquoted field", kHeader + "A\"B,C,1,2,3,4\n", "line 2: a quote inside"},
      {"text after a closing quote", kHeader + "\"A\" x,C,1,2,3,4\n", "line 2: a quote inside"},
      {"too few fields", kHeader + good + "A,B,1,2,3\n", "line 3: 5 fields where the header has 6"},
      {"too many fields", kHeader + "A,B,1,2,3,4,5\n", "line 2: 7 fields where the header has 6"},
      {"not a number", kHeader + good + "A,B,1,x2,3,4\n",
       "line 3, column minutes: 'x2' is not a valid integer value"},
      {"blank inside a number", kHeader + "A,B,1,2,3, 19 79\n",
       "line 2, column year: '19 79' is not a valid integer value"},
      {"out of the 32-bit range", kHeader + "A,B,1,2,3,2147483648\n",
       "line 2, column year: '2147483648' is not"},
      {"a million fields in a row", kHeader + std::string(1000000, ',') + "\n",
       "line 2: 1000001 fields where the header has 6"},
      {"a million columns", std::string(1000000, ',') + "\n", "line 1: too many columns"},
      {"empty field", kHeader + "A,,1,2,3,4\n", "line 2, column owner: empty"},
      {"the entry window's order: texts before numbers", kHeader + "\"\",B,x,2,3,4\n",
       "line 2, column title: empty"},
      {"not UTF-8 after UTF-8", kHeader + "CAF\xC3\x89,B,1,2,3,4\n" + "CAF\xC9,B,1,2,3,4\n",
       "line 3, column title: not UTF-8, though the texts before it"},
      {"a zero byte", kHeader + std::string("A\0B,C,1,2,3,4\n", 14),
       "column title: holds a zero byte"},
      {"lines counted through a quoted line end", kHeader + "\"A\nB\",C,1,2,3,4\nD,E,1,2,3,x\n",
       "line 4, column year"},
      {"CR-only line ends", "title,owner,hours,minutes,seconds,year\rA,B,1,2,3,4\r\rC,D,1,2,3,x\r",
       "line 4, column year"},
      {"a CR-only line end in a quoted field",
       "title,owner,hours,minutes,seconds,year\r\"A\rB\",C,1,2,3,4\rD,E,1,2,3,x\r",
       "line 4, column year"},
      {"a CR, then a CRLF: two lines", kHeader + "A,B,1,2,3,4\r\r\nC,D,1,2,3,x\r\n",
       "line 4, column year"},
      {"a parse fault after CR-only line ends",
       "title,owner,hours,minutes,seconds,year\rA,B,1,2,3,4\rA\"B,C,1,2,3,4\r",
       "line 3: a quote inside"},
      {"a 10 MB field", kHeader + "\"" + std::string(10 << 20, 'A') + "\",B,1,2,3,4\n",
       "line 2: a field longer than 1048576 bytes"},
      {"a 10 MB unquoted field without a line end", kHeader + std::string(10 << 20, 'A'),
       "line 2: a field longer than 1048576 bytes"},
  };
  // A record that is there before each case, written again each time, so that a case which changed
  // the file can't spoil the next one.
  const std::string before = recordBytes("KEPT", "AS IT WAS", 0, 1, 2, 3);
  for (const Case& c : cases) {
    writeFile(path(), before);
    writeFile(path("in.csv"), c.csv);
    // A bad row is named among the notes; the error sums up.
    std::string said;
    // Faults of single rows arrive through the callback and faults of the whole file in the
    // exception, so both are gathered in one string and the expected text may be in either. Coming
    // past the call without an exception is itself a failure.
    try {
      checked(importFile(path("in.csv"), path(), {},
                         [&](const std::string& note) { said += note + "\n"; }));
      ADD_FAILURE() << c.what << ": imported";
    } catch (const CliError& e) {
      // Finding the path at position 0 with rfind means that the message starts with it, so the
      // user sees which file is at fault whatever the fault is.
      EXPECT_EQ(std::string(e.what()).rfind(path("in.csv") + ": ", 0), 0u) << e.what();
      said += e.what();
    }
    EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(readFile(path()), before) << c.what;
  }
}

// Far more rows than one read or one write takes, so rows cross the reader's buffers and some
// were written before a bad one is met.
TEST_F(CsvImportTest, ManyRowsAllStoredOrABadLastOneCutsTheFileBack) {
  const std::string before = recordBytes("KEPT", "AS IT WAS");
  std::string csv = kHeader, expected = before;
  for (int i = 0; i < 30000; ++i) {
    csv += "T" + std::to_string(i) + ",O,1,2,3," + std::to_string(i) + "\n";
    expected += recordBytes("T" + std::to_string(i), "O", 1, 2, 3, i);
  }
  writeFile(path(), before);
  writeFile(path("in.csv"), csv);
  EXPECT_EQ(checked(importFile(path("in.csv"), path())).stored, 30000u);
  EXPECT_TRUE(readFile(path()) == expected);  // not EXPECT_EQ: a diff of 3 MB helps no one

  // The first import left 30000 records more in the file, so it is set back before the failing
  // one.
  writeFile(path(), before);
  writeFile(path("in.csv"), csv + "T,O,1,2,3,twenty\n");
  EXPECT_THROW(checked(importFile(path("in.csv"), path())), CliError);
  EXPECT_EQ(readFile(path()), before);
}

// A pipe may hand the mark over a byte at a time: each byte is taken by a read of its own.
TEST_F(CsvImportTest, AByteOrderMarkSplitAcrossReadsOfAPipeIsDropped) {
  // A named pipe lets the test decide how many bytes a read can find, which a regular file
  // doesn't.
  ASSERT_EQ(::mkfifo(path("csv").c_str(), 0600), 0);
  // The writer needs a thread of its own: importFile runs on the test's thread and reads until the
  // pipe is closed, while the writer waits for each piece to be taken.
  std::thread writer([&] {
    // One limit of 30 seconds is shared by all the waits, so an importer that stops reading makes
    // the test fail instead of hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto waitUntil = [&](const auto& condition) {
      while (!condition() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
    };
    int fd = -1;
    // Opening a pipe for writing without blocking fails as long as nobody has it open for reading,
    // so the open is tried again until importFile has opened its end. A blocking open would have
    // no time limit.
    waitUntil([&] { return (fd = ::open(path("csv").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
    if (fd < 0) return;
    // The first two bytes of the mark come alone, and the third comes together with the header and
    // the row. A reader that looks for the mark only in its first read would take these bytes for
    // part of the first header.
    for (const std::string_view piece : {"\xEF", "\xBB",
                                         "\xBF"
                                         "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n"}) {
      EXPECT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      // Until the reader has taken it.
      int unread = 0;
      // FIONREAD tells how many bytes are still in the pipe. Waiting for 0 keeps the next piece
      // from joining this one, which would let a single read return both.
      waitUntil([&] { return ::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0; });
    }
    ::close(fd);
  });
  std::uint64_t stored = 0;
  // An exception must not leave the test here: destroying a std::thread that has not been joined
  // ends the whole program. EXPECT_NO_THROW records the failure and goes on to the join.
  EXPECT_NO_THROW(stored = checked(importFile(path("csv"), path())).stored);
  writer.join();
  EXPECT_EQ(stored, 1u);
  EXPECT_EQ(readFile(path()), recordBytes("A", "B", 1, 2, 3, 4));
}

// Covers a header without the needed columns and a CSV that doesn't exist. Both must be refused
// before the record file is created, so that a mistyped command leaves nothing behind.
TEST_F(CsvImportTest, AWrongCsvTouchesNoRecordFile) {
  writeFile(path("in.csv"), "name,owner\n");
  EXPECT_THROW(checked(importFile(path("in.csv"), path())), CliError);
  EXPECT_THROW(checked(importFile(path("missing.csv"), path())), CliError);
  EXPECT_FALSE(exists(path()));
}

// The record file's failure comes back to the caller as the import's result, in the words every
// front end shows, and the file is as it was.
TEST_F(CsvImportTest, ARecordFileThatTakesNoRowsIsAFailureReturned) {
  writeFile(path("in.csv"), kHeader + "A,B,1,2,3,4\n");
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
  const std::string text = "a list of videos, typed by hand\n";
  writeFile(path("notes.txt"), text);
  // Each target fails at a different step: the folder can't be opened for writing, and the text
  // file opens but isn't recognised as a collection. The expected words are compared whole.
  struct Case {
    std::string name;
    FileStep step;
    std::string words;
  } cases[] = {
      {path("folder"), FileStep::open,
       path("folder") + ": cannot open it for writing: Is a directory"},
      {path("notes.txt"), FileStep::recognition,
       path("notes.txt") +
           ": this is not a video collection: a text file; nothing in it was changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result is kept as it is instead of going through checked, because the test needs the
    // failure itself, with its step and its text.
    const FileResult<ImportResult> imported = importFile(path("in.csv"), c.name);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.failure().step, c.step);
    EXPECT_EQ(imported.failure().text(), c.words);
  }
  EXPECT_EQ(readFile(path("notes.txt")), text);
  // Comparing the whole folder also shows that the two failures left no temporary file or backup
  // behind.
  EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"in.csv", "folder", "notes.txt"}));
}

// Runs an import and returns its notes in the order they came. A failed import leaves by exception
// before the result is copied out, so the notes are lost and `result` keeps its old value. Tests
// that need the notes of a failure call importFile with a callback of their own.
std::vector<std::string> notesOf(const std::string& csv, const std::string& records,
                                 const ImportOptions& options, ImportResult* result = nullptr) {
  std::vector<std::string> notes;
  const ImportResult got = checked(
      importFile(csv, records, options, [&](const std::string& note) { notes.push_back(note); }));
  if (result != nullptr) *result = got;
  return notes;
}

TEST_F(CsvImportTest, EveryBadRowIsNamedInOneRunThenNothingOrTheGoodOnesAreStored) {
  const std::string before = recordBytes("KEPT", "AS IT WAS");
  writeFile(path(), before);
  writeFile(path("in.csv"), kHeader + "A,B,1,2,3,1979\n" + "A,B,1,2,3,19x9\n" + ",B,1,2,3,4\n" +
                                "C,D,1,2,3,4\n" + "A,B,1,2\n");
  const std::string csv = path("in.csv");
  const std::vector<std::string> named = {
      csv + ": line 3, column year: '19x9' is not a valid integer value",
      csv + ": line 4, column title: empty (every field must be filled in)",
      csv + ": line 6: 4 fields where the header has 6"};
  std::vector<std::string> notes;
  try {
    checked(importFile(csv, path(), {}, [&](const std::string& note) { notes.push_back(note); }));
    ADD_FAILURE() << "imported";
  } catch (const CliError& e) {
    // The error gives only the count and the option that would store the rest; the rows themselves
    // are in the notes.
    EXPECT_STREQ(e.what(), (csv + ": 3 bad rows; nothing was stored (--skip-bad-rows stores the "
                                  "good ones)")
                               .c_str());
  }
  EXPECT_EQ(notes, named);
  EXPECT_EQ(readFile(path()), before);

  // The same file again, now with the bad rows allowed: the notes keep their words and gain a
  // suffix, and the two good rows are stored in their order.
  ImportOptions skip;
  skip.skipBadRows = true;
  ImportResult result;
  notes = notesOf(csv, path(), skip, &result);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], named[0] + " (skipped)");
  EXPECT_EQ(result.stored, 2u);
  EXPECT_EQ(result.badRows, 3u);
  EXPECT_EQ(readFile(path()),
            before + recordBytes("A", "B", 1, 2, 3, 1979) + recordBytes("C", "D", 1, 2, 3, 4));

  // Past fifty, the rest are counted.
  std::string many = kHeader;
  // Sixty bad rows give 51 notes: fifty that name a row and one that counts the other 10.
  for (int i = 0; i < 60; ++i) many += "A,B,1,2,3,x\n";
  writeFile(csv, many);
  writeFile(path(), before);
  notes.clear();
  EXPECT_THROW(
      checked(importFile(csv, path(), {}, [&](const std::string& note) { notes.push_back(note); })),
      CliError);
  ASSERT_EQ(notes.size(), 51u);
  EXPECT_EQ(notes.back(), csv + ": and 10 more bad rows");
}

TEST_F(CsvImportTest, ADryRunReadsEverythingAndWritesNothing) {
  // The second row has 90 minutes, which are stored as 0. That gives a note but is no bad row, so
  // both rows count as stored.
  writeFile(path("in.csv"), kHeader + "alien,anna,1,57,0,1979\n" + "x,y,0,90,0,2000\n");
  ImportOptions dry;
  dry.dryRun = true;
  ImportResult result;
  const std::vector<std::string> notes = notesOf(path("in.csv"), path(), dry, &result);
  EXPECT_EQ(notes.size(), 1u);  // the minute made 0
  EXPECT_FALSE(exists(path()));
  ASSERT_EQ(result.records.size(), 2u);
  EXPECT_EQ(result.stored, 2u);
  // Compares the record in memory with the bytes of the file format. This works because the struct
  // is laid out as a record is on disk, so the dry run shows exactly what would be written.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&result.records[0]), kRecord),
            recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979));
  writeFile(path("in.csv"), kHeader + "A,B,1,2,3,x\n");
  // A dry run fails on a bad row just as a real import does, so it can be used to try a file out
  // first.
  EXPECT_THROW(notesOf(path("in.csv"), path(), dry), CliError);
  EXPECT_FALSE(exists(path()));
}

TEST_F(CsvImportTest, ARowThatIsAVideoAlreadyThereIsNamedAndMayBeLeftOut) {
  const std::string before = recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979);
  writeFile(path("in.csv"), kHeader + "Alien,anna,1,57,0,1979\n" + "Heat,Bob,2,50,0,1995\n" +
                                "HEAT,BOB,2,50,0,1995\n" + "Heat,Bob,2,50,0,1996\n");
  const std::string csv = path("in.csv");
  writeFile(path(), before);
  ImportResult result;
  EXPECT_EQ(notesOf(csv, path(), {}, &result),
            (std::vector<std::string>{
                csv + ": line 2: the same video as record 1 of " + path() +
                    " (--skip-duplicates leaves it out)",
                csv + ": line 4: the same video as line 3 (--skip-duplicates leaves it out)"}));
  // Without the option a second copy is only pointed out: all four rows are stored, and the count
  // of duplicates says how many of them are copies.
  EXPECT_EQ(result.stored, 4u);
  EXPECT_EQ(result.duplicates, 2u);

  ImportOptions skip;
  skip.skipDuplicates = true;
  writeFile(path(), before);
  notesOf(csv, path(), skip, &result);
  EXPECT_EQ(result.stored, 2u);
  EXPECT_EQ(readFile(path()), before + recordBytes("HEAT", "BOB", 2, 50, 0, 1995) +
                                  recordBytes("HEAT", "BOB", 2, 50, 0, 1996));
}

// Second copies are named by the line their row starts on, past rows of several lines, blank lines
// and bad rows, also when the import fails; left out, they are not stored, nor would be.
TEST_F(CsvImportTest, SecondCopiesAreNamedByTheirLinesAndLeftOutOfWhatIsStored) {
  const std::string before = recordBytes("ALIEN", "ANNA", 1, 57, 0, 1979);
  const std::string csv = path("in.csv");
  writeFile(csv,
            ",title,owner,hours,minutes,seconds,year\n1,Heat,Bob,2,50,0,1995\n"
            "\"2\nsecond line\",Ran,Cleo,1,0,0,1985\n\n3,A,B,1,2,3,x\n4,heat,bob,2,50,0,1995\n"
            "\"5\n\",RAN,cleo,1,0,0,1985\n6,Alien,Anna,1,57,0,1979\n");
  // The three notes differ between the runs only in their ending, so it is passed in: advice when
  // the copies are merely pointed out, a statement when they are left out.
  const auto copies = [&](const char* after) {
    return std::vector<std::string>{
        csv + ": line 7: the same video as line 2" + after,
        csv + ": line 8: the same video as line 3" + after,
        csv + ": line 10: the same video as record 1 of " + path() + after};
  };
  // The notes on columns and bad rows come before those on copies, so only the end of the list is
  // compared. The minimum keeps the iterator inside the list when there are fewer than three, so
  // the test fails on the comparison instead.
  const auto lastThree = [](const std::vector<std::string>& notes) {
    return std::vector<std::string>(notes.end() - std::min<std::size_t>(3, notes.size()),
                                    notes.end());
  };
  writeFile(path(), before);
  std::vector<std::string> notes;
  EXPECT_THROW(
      checked(importFile(csv, path(), {}, [&](const std::string& note) { notes.push_back(note); })),
      CliError);
  EXPECT_EQ(lastThree(notes), copies(" (--skip-duplicates leaves it out)"));

  ImportOptions skip;
  // First all three options together. The dry run must give the same notes and the same count as
  // the real run after it, which differs in this one flag.
  skip.skipBadRows = skip.skipDuplicates = skip.dryRun = true;
  ImportResult result;
  EXPECT_EQ(lastThree(notesOf(csv, path(), skip, &result)), copies(" (left out)"));
  EXPECT_EQ(result.stored, 2u);
  ASSERT_EQ(result.records.size(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&result.records[1]), kRecord),
            recordBytes("RAN", "CLEO", 1, 0, 0, 1985));
  skip.dryRun = false;
  EXPECT_EQ(lastThree(notesOf(csv, path(), skip, &result)), copies(" (left out)"));
  EXPECT_EQ(result.stored, 2u);
  EXPECT_EQ(readFile(path()), before + recordBytes("HEAT", "BOB", 2, 50, 0, 1995) +
                                  recordBytes("RAN", "CLEO", 1, 0, 0, 1985));
}

// Past fifty second copies, the first fifty are named by line and the rest counted; left out,
// none of them is stored.
TEST_F(CsvImportTest, ManySecondCopiesAreCountedPastTheFirstFifty) {
  const std::string csv = path("in.csv");
  std::string rows = kHeader;
  for (int i = 0; i < 62; ++i)
    rows += i % 2 == 0 ? "Heat,Bob,2,50,0,1995\n" : "Ran,Cleo,1,0,0,1985\n";
  writeFile(csv, rows);
  std::vector<std::string> expected;
  for (int line = 4; line <= 53; ++line) {
    expected.push_back(csv + ": line " + std::to_string(line) + ": the same video as line " +
                       std::to_string(line % 2 == 0 ? 2 : 3) + " (left out)");
  }
  expected.push_back(csv + ": and 10 more videos already there");
  ImportOptions skip;
  skip.skipDuplicates = true;
  ImportResult result;
  EXPECT_EQ(notesOf(csv, path(), skip, &result), expected);
  EXPECT_EQ(result.duplicates, 60u);
  EXPECT_EQ(readFile(path()),
            recordBytes("HEAT", "BOB", 2, 50, 0, 1995) + recordBytes("RAN", "CLEO", 1, 0, 0, 1985));
}

// What pandas and sheets write: whole numbers with a fraction, a date for the year, an index
// column without a header, a length in any of its forms or not at all.
TEST_F(CsvImportTest, ValuesAsSheetsWriteThem) {
  writeFile(path("in.csv"),
            ",Name,Owned by,Released,Running time\n"
            "0,Alien,Anna,1979.0,02:02:00 AM\n"
            "1,Heat,Bob,1995-12-15,170\n"
            "2,Ran,Cleo,01/06/1985,\n"
            "3,Shoah,Dan,1985,0:90:00\n"
            "4,M,Eve,1931,12:30 AM\n");
  const std::string csv = path("in.csv");
  EXPECT_EQ(notesOf(csv, path(), {}),
            (std::vector<std::string>{
                csv + ": line 1: columns \"Name\" -> title, \"Owned by\" -> owner, \"Released\" "
                      "-> year, \"Running time\" -> length; left out: column 1 (no header)",
                csv + ": line 3, column \"Released\" (year): a date; the year of each date is "
                      "stored",
                csv + ": line 4, column \"Running time\" (length): empty, stored as 0:00:00",
                csv + ": line 5, column \"Running time\" (length): '0:90:00' is 0:90:00, stored "
                      "as 0:00:00 (a minute above 59 becomes 0)"}));
  EXPECT_EQ(readFile(path()), recordBytes("ALIEN", "ANNA", 2, 2, 0, 1979) +
                                  recordBytes("HEAT", "BOB", 2, 50, 0, 1995) +
                                  recordBytes("RAN", "CLEO", 0, 0, 0, 1985) +
                                  recordBytes("SHOAH", "DAN", 0, 0, 0, 1985) +
                                  recordBytes("M", "EVE", 0, 30, 0, 1931));
  // Hours, minutes and seconds columns with gaps, as pandas writes them.
  writeFile(path("gaps.csv"), "title,owner,hours,minutes,seconds,year\nA,B,2.0,5.0,0.0,1999.0\n");
  notesOf(path("gaps.csv"), path("gaps.dat"), {});
  EXPECT_EQ(readFile(path("gaps.dat")), recordBytes("A", "B", 2, 5, 0, 1999));
}

TEST_F(CsvImportTest, TheSeparatorAndTheCharacterSetAreFoundAndSaid) {
  // The quoted title contains the separator and must stay one field. The owner ends in the single
  // byte E9, which is no valid UTF-8 before a semicolon but is a letter in Windows-1252; it is
  // stored as the UTF-8 bytes C3 A9.
  writeFile(path("in.csv"), "Title;Owner;Year\r\n\"A;B\";Jos\xE9;1979\r\n");
  const std::string csv = path("in.csv");
  EXPECT_EQ(notesOf(csv, path(), {}),
            (std::vector<std::string>{
                csv + ": columns separated by ';'",
                csv + ": line 1: no length column, so every length is stored as 0:00:00 "
                      "(--column length=HEADER takes one; --no-length says it is meant)",
                csv + ": line 2: not UTF-8, so the whole file is read as Windows-1252 (--encoding "
                      "names another character set)"}));
  EXPECT_EQ(readFile(path()), recordBytes("A;B", "JOS\xC3\xA9", 0, 0, 0, 1979));
  // Given, they win: a comma and UTF-8 read the same file as one column.
  ImportOptions given;
  given.delimiter = ',';
  EXPECT_THROW(notesOf(csv, path("other.dat"), given), CliError);
  // With the right separator given, the character set is the only thing left to fail on: UTF-8
  // asked for by name doesn't fall back to Windows-1252.
  given.delimiter = ';';
  given.encoding = TextEncoding::utf8;
  EXPECT_THROW(notesOf(csv, path("other.dat"), given), CliError);
}

}  // namespace

namespace {

// UTF-16 as `text` (ASCII and Latin-1 only) in either byte order, with a byte order mark or not.
std::string utf16(std::string_view text, bool bigEndian, bool mark) {
  std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char c : text) {
    const char zero = '\0';
    bytes += bigEndian ? zero : c;
    bytes += bigEndian ? c : zero;
  }
  return bytes;
}

using ImportValuesTest = RecordFileTest;

// Values as people type them and programs write them, each row of one file alone: what is
// stored, or the row's fault.
TEST_F(ImportValuesTest, ValuesAsPeopleTypeThem) {
  // The surrogate case adds 00 D8 0A 00 by hand, which is U+D800 and a line end in little-endian
  // order, since utf16 can't make such a unit. In the Timedelta case 24:05:00.6 is rounded to
  // 24:05:01, and the hour 24 then becomes 0.
  struct Case {
    const char* what;
    std::string csv;
    std::string record;  // empty when refused
    std::string said;    // a note or the error, in part
  } cases[] = {
      {"blanks after each comma", "Title, Owner, Length, Year\n Alien , Anna , 2:02:00 , 1979\n",
       recordBytes("ALIEN", "ANNA", 2, 2, 0, 1979), ""},
      {"blanks in a quoted field", "Title,Owner,Length,Year\nAlien,\" Anna\",\" 2:02\",1979\n",
       recordBytes("ALIEN", " ANNA", 2, 2, 0, 1979), ""},
      {"a pandas Timedelta of a day and more",
       "Title,Owner,Runtime,Year\nA,B,1 days 00:05:00.6,1\n", recordBytes("A", "B", 0, 5, 1, 1),
       "'1 days 00:05:00.6' is 24:05:01, stored as 0:05:01"},
      {"a date with a two-digit year", "Title,Owner,Year\nA,B,05/25/79\n", "",
       "line 2, column year: '05/25/79' is a date with a two-digit year"},
      {"a German one", "Titel;Besitzer;Jahr\nA;B;25.05.79\n", "",
       "'25.05.79' is a date with a two-digit year, which could be 19.. or 20.."},
      {"a full date of the year made", "Title,Owner,Release Date\nA,B,25.05.1979\n",
       recordBytes("A", "B", 0, 0, 0, 1979), "a date; the year of each date is stored"},
      {"lengths under a header that says nothing", "Title,Owner,Year,Notes\nA,B,1,1:57\nC,D,2,\n",
       "",
       ": the column \"Notes\" holds nothing but lengths, but its header names no length, so it "
       "was left out; nothing was stored (--column length=Notes takes it as the length, "
       "--no-length stores 0:00:00 for every row)"},
      {"UTF-16BE with its mark", utf16("Title\tOwner\tYear\nJos\xE9\tB\t1\n", true, true),
       recordBytes("JOS\xC3\xA9", "B", 0, 0, 0, 1), "read as UTF-16BE (as its first bytes say)"},
      {"UTF-16LE without one", utf16("Title,Owner,Year\r\nA,B,1\r\n", false, false),
       recordBytes("A", "B", 0, 0, 0, 1), "read as UTF-16LE"},
      {"half of a surrogate pair",
       utf16("Title,Owner,Year\nA,B,1", false, true) + std::string("\x00\xD8\x0A\x00", 4), "",
       "not UTF-16 (half of a surrogate pair"},
  };
  for (const Case& c : cases) {
    writeFile(path("in.csv"), c.csv);
    // Without this the record of the case before would still be there, and a refused case could
    // not be seen to create no file.
    std::filesystem::remove(path());
    std::string said;
    try {
      checked(importFile(path("in.csv"), path(), {},
                         [&](const std::string& note) { said += note + "\n"; }));
      // An empty expected record stands for a refusal, so being stored is a failure for such a
      // case, as being refused is for the others.
      EXPECT_FALSE(c.record.empty()) << c.what << ": stored";
      EXPECT_TRUE(readFile(path()) == c.record) << c.what;
    } catch (const CliError& e) {
      EXPECT_TRUE(c.record.empty()) << c.what << ": " << e.what();
      said += e.what();
      EXPECT_FALSE(exists(path())) << c.what;
    }
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
  }
}

// The choices a refusal names do what it says: the column of lengths taken, or no length at all,
// on purpose and said nowhere; a date logged is not taken as the year made.
TEST_F(ImportValuesTest, TheOptionsARefusalNamesDoWhatItSays) {
  writeFile(path("in.csv"), "Title,Owner,Year,Notes,Date Rated\nA,B,1,1:57,2024-01-05\n");
  ImportOptions options;
  options.columns.push_back(parseColumnChoice("length=Notes"));
  notesOf(path("in.csv"), path("taken.dat"), options);
  EXPECT_EQ(readFile(path("taken.dat")), recordBytes("A", "B", 1, 57, 0, 1));
  ImportOptions none;
  none.noLength = true;
  // Comparing the whole list shows that asking for no length silences the note about it: what is
  // left is the one on the columns, which still names those left out.
  EXPECT_EQ(notesOf(path("in.csv"), path("none.dat"), none),
            (std::vector<std::string>{path("in.csv") +
                                      ": line 1: columns \"Title\" -> title, \"Owner\" -> owner, "
                                      "\"Year\" -> year; left out: \"Notes\", \"Date Rated\""}));
  EXPECT_EQ(readFile(path("none.dat")), recordBytes("A", "B", 0, 0, 0, 1));
  ImportOptions logged;
  logged.noLength = true;
  // The year is pointed at the date column and the owner at the year column, so both needed fields
  // have a source and the date alone is at fault.
  logged.columns.push_back(parseColumnChoice("year=Date Rated"));
  logged.columns.push_back(parseColumnChoice("owner=Year"));
  std::string said;
  EXPECT_THROW(checked(importFile(path("in.csv"), path("logged.dat"), logged,
                                  [&](const std::string& note) { said += note; })),
               CliError);
  EXPECT_NE(said.find("line 2, column \"Date Rated\" (year): '2024-01-05' is a date this column "
                      "logs, not the year the film was made"),
            std::string::npos)
      << said;
  EXPECT_FALSE(exists(path("logged.dat")));
}

}  // namespace

namespace {

// A dry run hands back the first records and counts the rest, which wait on disk: its memory
// stays small however many rows there are, and second copies are found among all of them.
TEST_F(ImportValuesTest, ADryRunOfManyRowsShowsTheFirstAndCountsTheRest) {
  std::string csv = "title,owner,hours,minutes,seconds,year\n";
  // Ten rows more than are shown, so the count of those not shown can be told from 0.
  const std::size_t rows = kShownMost + 10;
  for (std::size_t i = 0; i < rows; ++i) csv += "T" + std::to_string(i) + ",O,0,0,0,1\n";
  // One copy repeats a row that is shown and the other a row past the shown ones, so a search
  // among the kept records alone would find only the first.
  csv += "T0,O,0,0,0,1\nT" + std::to_string(kShownMost + 5) + ",O,0,0,0,1\n";
  writeFile(path("many.csv"), csv);
  ImportOptions dry;
  dry.dryRun = true;
  dry.skipDuplicates = true;
  dry.recordsKeptMost = kShownMost;
  ImportResult result;
  notesOf(path("many.csv"), path(), dry, &result);
  EXPECT_EQ(result.duplicates, 2u);
  // The count covers all the rows that would be stored, not just those handed back: the shown ones
  // and the 10 others add up to it.
  EXPECT_EQ(result.stored, rows);
  EXPECT_EQ(result.records.size(), kShownMost);
  EXPECT_EQ(result.notShown, 10u);
  EXPECT_EQ(bytesOf(result.records.back()),
            recordBytes("T" + std::to_string(kShownMost - 1), "O", 0, 0, 0, 1));
  // Unless asked to, a dry run hands back every record (the catalogue stores them).
  dry.recordsKeptMost = SIZE_MAX;
  notesOf(path("many.csv"), path(), dry, &result);
  EXPECT_EQ(result.records.size(), rows);
  EXPECT_EQ(result.notShown, 0u);
  EXPECT_FALSE(exists(path()));
}

}  // namespace
