// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// delete and edit as a user runs them: what list shows before and after, the bytes of the file
// and its backup, and every refusal leaving both as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using RecordChangesTest = RecordFileTest;

std::string five() {
  std::string bytes;
  const char* titles[] = {"ALIEN", "BRAZIL", "CASABLANCA", "DUNE", "ERASERHEAD"};
  for (int i = 0; i < 5; ++i) bytes += recordBytes(titles[i], "ANN", 1, 30 + i, 0, 1979 + i);
  return bytes;
}

std::string recordOf(const std::string& bytes, int number) {
  return bytes.substr((number - 1) * kRecord, kRecord);
}

TEST_F(RecordChangesTest, DeleteRemovesTheRecordsNamedAndRenumbersOnlyThoseAfter) {
  writeFile(path(), five());
  const CliRun removed = runCli({"delete", path(), "4", "2", "4"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out,
            "deleted record 2: BRAZIL\ndeleted record 4: DUNE\n2 records deleted from " + path() +
                "; 3 records left, the old file kept as " + path() + "~\n");
  EXPECT_EQ(readFile(path()), recordOf(five(), 1) + recordOf(five(), 3) + recordOf(five(), 5));
  EXPECT_EQ(readFile(path() + "~"), five());
  EXPECT_EQ(runCli({"list", path()}).out,
            "No.  Title       Owner   Length  Year\n"
            "  1  ALIEN       ANN    1:30:00  1979\n"
            "  2  CASABLANCA  ANN    1:32:00  1981\n"
            "  3  ERASERHEAD  ANN    1:34:00  1983\n");
}

// A record as another writer may leave it: bytes after the title's end and after the owner's,
// an owner of lower-case letters. An edit of other fields keeps all of them.
std::string oddRecord() {
  std::string bytes = recordBytes("CASABLANCA", "", 1, 42, 0, 1942);
  bytes.replace(12, 6, "HIDDEN");
  bytes.replace(40, 49, std::string("nobody") + '\0' + std::string(42, 'X'));
  return bytes;
}

// `bytes` with those from `at` on replaced by `replacement`.
std::string with(std::string bytes, std::size_t at, std::string_view replacement) {
  return bytes.replace(at, replacement.size(), replacement);
}

std::string intBytes(std::int32_t value) {
  std::string bytes(4, '\0');
  putInt(bytes, 0, value);
  return bytes;
}

// Ranges, alone and with numbers, overlapping or not; "7-" runs to the last record as the file
// is under the lock. Each record removed is named once, in file order.
TEST_F(RecordChangesTest, DeleteTakesRangesOfNumbers) {
  struct Case {
    std::vector<std::string> numbers;
    std::vector<int> removed;
  } cases[] = {
      {{"2-4"}, {2, 3, 4}},
      {{"4-"}, {4, 5}},
      {{"5-"}, {5}},
      {{"1-1", "3"}, {1, 3}},
      {{"3-5", "1", "2-3", "4-"}, {1, 2, 3, 4, 5}},
  };
  const char* titles[] = {"ALIEN", "BRAZIL", "CASABLANCA", "DUNE", "ERASERHEAD"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numbers.front());
    writeFile(path(), five());
    std::vector<std::string> args{"delete", path()};
    args.insert(args.end(), c.numbers.begin(), c.numbers.end());
    const CliRun run = runCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string kept, named;
    for (int number = 1; number <= 5; ++number) {
      if (std::find(c.removed.begin(), c.removed.end(), number) == c.removed.end()) {
        kept += recordOf(five(), number);
      } else {
        named += "deleted record " + std::to_string(number) + ": " + titles[number - 1] + "\n";
      }
    }
    EXPECT_EQ(readFile(path()), kept);
    EXPECT_EQ(run.out.substr(0, named.size()), named);
    EXPECT_NE(run.out.find(std::to_string(c.removed.size()) + " record"), std::string::npos)
        << run.out;
  }
}

TEST_F(RecordChangesTest, EditChangesTheFieldsGivenByTheEntryRulesAndNoOtherByte) {
  const std::string odd = oddRecord();
  const std::string title38 = std::string(37, 'a') + "\xC3\xA9";  // a cut would split the é
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string expected;    // record 3 afterwards
    std::string note;        // what the report says the rules did
    std::string title = "";  // the new title, as the report names it, when there is one
  } cases[] = {
      {"a title",
       {"--title", "the third man"},
       with(odd, 0, std::string("THE THIRD MAN") + std::string(27, '\0')),
       "",
       "THE THIRD MAN"},
      {"a title cut before a character it would split",
       {"--title", title38},
       with(odd, 0, std::string(37, 'A') + std::string(3, '\0')),
       " (the title cut to 38 bytes)",
       std::string(37, 'A')},
      {"an owner", {"--owner", "Cy"}, with(odd, 40, std::string("CY") + std::string(50, '\0')), ""},
      {"a length clamped as SUBMIT clamps it",
       {"--length", "-5:75:30"},
       with(odd, 92, intBytes(-5) + intBytes(0) + intBytes(30)),
       " (minutes above 59 stored as 0)"},
      {"a year and a length",
       {"--year", "-1949", "--length", "24:60:60"},
       with(odd, 92, intBytes(0) + intBytes(0) + intBytes(0) + intBytes(-1949)),
       " (hours above 23 stored as 0, minutes above 59 stored as 0, seconds above 59 stored as "
       "0)"},
      // The one grammar of a length, as import reads it: 0:90:00 is 0:00:00 there too.
      {"a minute above 59, as import takes it",
       {"--length", "0:90:00"},
       with(odd, 92, intBytes(0) + intBytes(0) + intBytes(0)),
       " (minutes above 59 stored as 0)"},
      {"hours and minutes",
       {"--length", "1:48"},
       with(odd, 92, intBytes(1) + intBytes(48) + intBytes(0)),
       ""},
      {"whole minutes",
       {"--length", "117"},
       with(odd, 92, intBytes(1) + intBytes(57) + intBytes(0)),
       ""},
      {"a sheet's time of day",
       {"--length", "12:07:30 AM"},
       with(odd, 92, intBytes(0) + intBytes(7) + intBytes(30)),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = recordOf(five(), 1) + recordOf(five(), 2) + odd + "TORN";
    writeFile(path(), before);
    std::vector<std::string> args{"edit", path(), "3"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = runCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string title = c.title.empty() ? "" : ", now " + c.title;
    EXPECT_EQ(run.out, "changed record 3: CASABLANCA" + title + "\nrecord 3 of " + path() +
                           " changed" + c.note + "; the old file kept as " + path() + "~\n");
    EXPECT_EQ(readFile(path()), recordOf(five(), 1) + recordOf(five(), 2) + c.expected);
    EXPECT_EQ(readFile(path() + "~"), before);
  }
}

// Done is done: a report that cannot be written (a full disk, a closed pipe) does not make a
// script think the change failed, and make it again.
TEST_F(RecordChangesTest, AChangeMadeIsNoFailureWhenItsReportCannotBeWritten) {
  const std::function<void()> outputs[] = {
      [] { ::dup2(::open("/dev/full", O_WRONLY), 1); },
      [] {
        int pipe[2];
        if (::pipe(pipe) == 0) ::close(pipe[0]);
        ::dup2(pipe[1], 1);
      },
  };
  for (const auto& output : outputs) {
    writeFile(path(), five());
    const CliRun run = runCli({"delete", path(), "1"}, output);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(path()), five().substr(kRecord));
  }
}

TEST_F(RecordChangesTest, ARefusedChangeEndsWithStatus2AndChangesNothing) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"no record number", {"delete", path()}, "N is required"},
      {"record 0", {"delete", path(), "0"}, "'0' is not a record number (1 is the first record)"},
      {"a negative number", {"delete", path(), "--", "-1"}, "'-1' is not a record number"},
      {"not a number", {"delete", path(), "2x"}, "'2x' is not a record number"},
      {"past the last record",
       {"delete", path(), "1", "6"},
       path() + ": there is no record 6 (the file holds 5 records)"},
      {"a range past the last record",
       {"delete", path(), "4-6"},
       path() + ": there is no record 6 (the file holds 5 records)"},
      {"a range to the last from past it",
       {"delete", path(), "6-"},
       path() + ": there is no record 6 (the file holds 5 records)"},
      {"a range the wrong way round", {"delete", path(), "4-2"}, "'4-2' is not a range"},
      {"a range from 0", {"delete", path(), "0-2"}, "'0-2' is not a range"},
      {"a range of two dashes", {"delete", path(), "2--4"}, "'2--4' is not a range"},
      {"a range with a letter", {"delete", path(), "2-4x"}, "'2-4x' is not a range"},
      {"no such file", {"delete", path("missing"), "1"}, "No such file or directory"},
      {"a FIFO", {"delete", path("fifo"), "1"}, path("fifo") + ": not a regular file"},
      {"an edit of nothing",
       {"edit", path(), "1"},
       "nothing to change: give --title, --owner, --length or --year"},
      {"an edit past the last record",
       {"edit", path(), "6", "--year", "1"},
       path() + ": there is no record 6 (the file holds 5 records)"},
      {"an empty title",
       {"edit", path(), "1", "--title", ""},
       "--title: empty (every field must be filled in)"},
      {"a year that is no integer",
       {"edit", path(), "1", "--year", " 1979"},
       "--year: ' 1979' is not a valid integer value"},
      {"a length of four parts",
       {"edit", path(), "1", "--length", "1:30:00:00"},
       "--length: '1:30:00:00' is not a length (H:MM:SS, H:MM, whole minutes or a time as 2:02 "
       "AM)"},
      {"a part of the length that is no integer, after a good title",
       {"edit", path(), "1", "--title", "T", "--length", "1:3O:00"},
       "--length: '1:3O:00' is not a length"},
      {"an owner that is not UTF-8",
       {"edit", path(), "1", "--owner", "J\xF6rg"},
       "--owner: not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path(), five());
    const CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(readFile(path()), five());
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"videos.dat", "fifo"}));
  }
}

// Another process keeps the lock for longer than the program waits for it.
TEST_F(RecordChangesTest, ALockHeldByAnotherProcessRefusesTheChange) {
  writeFile(path(), five());
  const int held = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const CliRun run = runCli({"delete", path(), "1"});
  ::close(held);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "video-records-cli: " + path() + ": another writer keeps its lock\n");
  EXPECT_EQ(readFile(path()), five());
  EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"videos.dat"}));
}

// Ctrl+C, SIGTERM or SIGHUP while the new file is being written: the file stays as it was, the
// new file goes, no backup is made, and the program ends by the signal. The program is held
// (SIGSTOP) once its new file appears, so that the signal comes before the new file is in place;
// a run that got there first anyway is made again.
TEST_F(RecordChangesTest, AChangeStoppedBySignalLeavesTheFileAsItWas) {
  std::string before;
  for (int i = 0; i < 500000; ++i) before += recordBytes("T" + std::to_string(i), "O");
  // The new file has no name while it is written.
  pid_t running = -1;
  const auto newFileThere = [&] { return unnamedFileSize(running, dir_) > 0; };
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string what = sigabbrev_np(signal);
    CliRun run;
    for (int attempt = 0; attempt < 5 && run.status <= 0; ++attempt) {
      std::filesystem::remove(path("videos.dat~"));
      writeFile(path(), before);
      const CliChild child = startCli({"delete", path(), "1"});
      running = child.pid;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!newFileThere() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      ::kill(child.pid, SIGSTOP);
      ::kill(child.pid, signal);
      ::kill(child.pid, SIGCONT);
      run = finishCli(child);
    }
    EXPECT_EQ(run.status, 128 + signal) << what << ": " << run.err;
    EXPECT_EQ(run.err, "video-records-cli: " + path() + ": delete stopped by SIG" + what +
                           "; nothing was changed\n");
    EXPECT_TRUE(readFile(path()) == before) << what;
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"videos.dat"})) << what;
  }
}

// undo after a delete, twice: the file and its backup are exchanged each time, byte for byte;
// refusals name the file and the reason and leave both as they were.
TEST_F(RecordChangesTest, UndoTwiceGivesTheFileBackByteForByte) {
  writeFile(path(), five());
  ASSERT_EQ(runCli({"delete", path(), "2-3"}).status, 0);
  const std::string deleted = readFile(path());
  const CliRun undone = runCli({"undo", path()});
  ASSERT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(undone.out, path() + "~ put back in place of " + path() +
                            " (5 records); the file it replaced is kept as " + path() +
                            "~ (undo again to go back to it)\n");
  EXPECT_TRUE(sameBytes(readFile(path()), five()));
  EXPECT_TRUE(sameBytes(readFile(path() + "~"), deleted));
  ASSERT_EQ(runCli({"undo", path()}).status, 0);
  EXPECT_TRUE(sameBytes(readFile(path()), deleted));
  EXPECT_TRUE(sameBytes(readFile(path() + "~"), five()));
}

TEST_F(RecordChangesTest, UndoWithoutARecordFileBackupIsRefused) {
  struct Case {
    const char* what;
    std::function<void()> backup;
    std::string message;
  } cases[] = {
      {"no backup", [] {}, "there is no backup " + path() + "~ to go back to"},
      {"a text file", [&] { writeFile(path() + "~", "title,owner\n"); },
       "the backup " + path() + "~: this is not a video collection: a text file"},
      {"a folder", [&] { ASSERT_EQ(::mkdir((path() + "~").c_str(), 0755), 0); },
       "the backup " + path() + "~: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path() + "~");
    writeFile(path(), five());
    c.backup();
    const std::set<std::string> before = filesIn(dir_);
    const CliRun run = runCli({"undo", path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find("video-records-cli: " + path() + ": " + c.message), 0u) << run.err;
    EXPECT_EQ(readFile(path()), five());
    EXPECT_EQ(filesIn(dir_), before);
  }
}

}  // namespace
