// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// delete and edit as a user runs them: what list shows before and after, the bytes of the file
// and its backup, and every refusal leaving both as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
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

std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(RecordChangesTest, DeleteRemovesTheRecordsNamedAndRenumbersOnlyThoseAfter) {
  writeFile(path(), five());
  const CliRun removed = runCli({"delete", path(), "4", "2", "4"});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.out, "2 records deleted from " + path() +
                             "; 3 records left, the old file kept as " + path() + "~\n");
  EXPECT_EQ(readFile(path()), recordOf(five(), 1) + recordOf(five(), 3) + recordOf(five(), 5));
  EXPECT_EQ(readFile(path() + "~"), five());
  EXPECT_EQ(runCli({"list", path()}).out,
            "No.  Title       Owner   Length  Year\n"
            "  1  ALIEN       ANN    1:30:00  1979\n"
            "  2  CASABLANCA  ANN    1:32:00  1981\n"
            "  3  ERASERHEAD  ANN    1:34:00  1983\n");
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
      {"no such file", {"delete", path("missing"), "1"}, "No such file or directory"},
      {"a FIFO", {"delete", path("fifo"), "1"}, path("fifo") + ": not a regular file"},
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

}  // namespace
