// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The companion and the files that are not its own: a file that is no record file at the name,
// files another user put beside the record file, whatever is at the backup's name; an import
// that waits for its input, and a stop that comes once the change is made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using ForeignFilesTest = RecordFileTest;

const std::string kHeader = "title,owner,hours,minutes,seconds,year\n";

std::string three() {
  return recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979) +
         recordBytes("HEAT", "MANN", 2, 50, 0, 1995) +
         recordBytes("RAN", "KUROSAWA", 2, 42, 0, 1985);
}

// What one stored video costs: the entry window's SUBMIT, through the file manager.
bool submit(const std::string& file, const Selection& record) {
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  return thrown([&] {
           files.openWrite();
           files.writeRecord(&record, kRecord, -1);
           files.closeWrite();
         }) == "none";
}

// `import films.csv sheet.csv` with the names swapped, and every other command on a file that
// is not a record file: refused with what gave it away, status 2, not a byte changed.
TEST_F(ForeignFilesTest, EveryCommandRefusesAFileThatIsNoRecordFile) {
  writeFile(path("in.csv"), kHeader + "BLADE RUNNER,SCOTT,1,57,0,1982\n");
  const std::vector<std::vector<std::string>> commands = {
      {"import", path("in.csv"), path()},
      {"edit", path(), "1", "--year", "2001"},
      {"delete", path(), "1"},
      {"list", path()},
      {"export", path()},
      {"export", "--format", "json", path()},
      {"find", path(), ""},
      {"stats", path()},
      {"check", path()},
      {"repair", path()},
  };
  for (const OtherFile& other : otherFiles()) {
    for (const std::vector<std::string>& args : commands) {
      SCOPED_TRACE(std::string(other.what) + ", " + args[0]);
      writeFile(path(), other.bytes);
      const CliRun run = runCli(args);
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(run.err.starts_with("video-records-cli: " + path() +
                                      ": this is not a video collection: "))
          << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(sameBytes(readFile(path()), other.bytes));
      EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"in.csv", "videos.dat"}));
    }
  }
  // What gave it away, for the swapped names.
  writeFile(path(), otherFiles()[4].bytes);
  EXPECT_EQ(runCli({"import", path("in.csv"), path()}).err,
            "video-records-cli: " + path() +
                ": this is not a video collection: a CSV or another text file; nothing in it was "
                "changed\n");
}

// Files that another user, or an older run, left at the names beside the record file that
// writers of record files use or once used: none of them hides a record or makes a writer cut
// one, and every writer leaves each of them as it was.
TEST_F(ForeignFilesTest, NoFileBesideTheRecordFileIsTrustedOrTouched) {
  writeFile(path(), three());
  struct stat status;
  ASSERT_EQ(::stat(path().c_str(), &status), 0);
  // A rollback record naming the file's device and inode and a size of 0, as anyone can forge.
  const std::string forged = "video-records: an import under way or interrupted; file " +
                             std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) +
                             ", size before it 0 bytes\n";
  const std::map<std::string, std::string> beside = {
      {"videos.dat.rollback", forged},    {"videos.dat.tmp", "MY NOTES"},
      {"videos.dat.tmp-abc123", "MINE"},  {"videos.dat~.tmp-abc123", "MINE TOO"},
      {".videos.dat.swp", "AN EDITOR'S"},
  };
  for (const auto& [name, bytes] : beside) writeFile(path(name), bytes);
  writeFile(path("in.csv"), kHeader + "BLADE RUNNER,SCOTT,1,57,0,1982\n");

  std::string expected = three();
  const auto checkAll = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_TRUE(sameBytes(readFile(path()), expected));
    const CliRun list = runCli({"list", path()});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("  " + std::to_string(expected.size() / kRecord) + "  "),
              std::string::npos)
        << list.out;
    for (const auto& [name, bytes] : beside) EXPECT_EQ(readFile(path(name)), bytes) << name;
  };
  checkAll("nothing yet");
  ASSERT_TRUE(submit(path(), makeSelection("DUNE", "LYNCH")));
  expected += bytesOf(makeSelection("DUNE", "LYNCH"));
  checkAll("a SUBMIT");
  ASSERT_EQ(runCli({"import", path("in.csv"), path()}).status, 0);
  expected += recordBytes("BLADE RUNNER", "SCOTT", 1, 57, 0, 1982);
  checkAll("an import");
  ASSERT_EQ(runCli({"delete", path(), "1"}).status, 0);
  expected = expected.substr(kRecord);
  checkAll("a delete");
  ASSERT_EQ(runCli({"edit", path(), "1", "--year", "1996"}).status, 0);
  putInt(expected, 104, 1996);
  checkAll("an edit");
  EXPECT_EQ(runCli({"check", path()}).status, 0);
}

// Whatever is at NAME~ before a change, afterwards it is a regular file holding the old bytes,
// or the change is refused and said so; nothing a link there leads to is touched.
TEST_F(ForeignFilesTest, TheBackupIsARegularFileOfTheOldBytesOrTheChangeIsRefused) {
  const std::string backup = path("videos.dat~");
  writeFile(path("victim"), "SOMEONE ELSE'S FILE");
  struct Case {
    const char* what;
    std::function<void()> make;
    bool refused;
  } cases[] = {
      {"nothing", [] {}, false},
      {"a link to the file itself", [&] { ASSERT_EQ(::symlink("videos.dat", backup.c_str()), 0); },
       false},
      {"a link to another file",
       [&] { ASSERT_EQ(::symlink(path("victim").c_str(), backup.c_str()), 0); }, false},
      {"a link to nowhere", [&] { ASSERT_EQ(::symlink("nowhere", backup.c_str()), 0); }, false},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(backup.c_str(), 0600), 0); }, false},
      {"a folder", [&] { ASSERT_TRUE(std::filesystem::create_directory(backup)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(backup);
    writeFile(path(), three());
    c.make();
    const CliRun run = runCli({"delete", path(), "2"});
    EXPECT_EQ(readFile(path("victim")), "SOMEONE ELSE'S FILE");
    if (c.refused) {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "video-records-cli: " + path() + ": cannot keep the old file as " +
                             backup + ": Is a directory\n");
      EXPECT_TRUE(sameBytes(readFile(path()), three()));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("the old file kept as " + backup + "\n")) << run.out;
    struct stat kept;
    ASSERT_EQ(::lstat(backup.c_str(), &kept), 0);
    EXPECT_TRUE(S_ISREG(kept.st_mode));
    EXPECT_TRUE(sameBytes(readFile(backup), three()));
    EXPECT_TRUE(
        sameBytes(readFile(path()), three().substr(0, kRecord) + three().substr(2 * kRecord)));
  }
}

// The writing end of a FIFO, opened once the program holds its reading end.
int openFeed(const std::string& fifo) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > deadline) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// An import whose input sends its header and some rows and then stalls holds no lock: the entry
// window stores, an edit and a delete go through, and once the input ends the import adds its
// rows to what the file holds then.
TEST_F(ForeignFilesTest, AnImportWaitingForItsInputBlocksNoOtherWriter) {
  writeFile(path(), three());
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const CliChild importer = startCli({"import", path("fifo"), path()});
  const int feed = openFeed(path("fifo"));
  ASSERT_GE(feed, 0);
  const std::string rows = kHeader + "BLADE RUNNER,SCOTT,1,57,0,1982\n";
  ASSERT_EQ(::write(feed, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
  // The header taken, the import has made its scratch file and waits for more.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (unnamedFileSize(importer.pid, dir_) < 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(unnamedFileSize(importer.pid, dir_), 0);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(submit(path(), makeSelection("DUNE", "LYNCH")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(runCli({"edit", path(), "1", "--year", "1980"}).status, 0);
  EXPECT_EQ(runCli({"delete", path(), "2"}).status, 0);

  const std::string last = "HEAT,MANN,2,50,0,1995\n";
  ASSERT_EQ(::write(feed, last.data(), last.size()), static_cast<ssize_t>(last.size()));
  ::close(feed);
  const CliRun run = finishCli(importer);
  EXPECT_EQ(run.status, 0) << run.err;
  // HEAT was in the file when the import began (the delete took it away since): a second copy.
  EXPECT_EQ(run.out, "2 records stored in " + path() + "; 1 of them already there\n");
  std::string expected = three().substr(0, kRecord) + three().substr(2 * kRecord) +
                         bytesOf(makeSelection("DUNE", "LYNCH")) +
                         recordBytes("BLADE RUNNER", "SCOTT", 1, 57, 0, 1982) +
                         recordBytes("HEAT", "MANN", 2, 50, 0, 1995);
  putInt(expected, 104, 1980);
  EXPECT_TRUE(sameBytes(readFile(path()), expected));
}

// Ctrl+C or SIGTERM at the very end, once the change is made and reported (sent as the process
// exits, by a library preloaded into it): the change stands, so the exit status says so.
TEST_F(ForeignFilesTest, AStopOnceTheChangeIsMadeLeavesExitStatus0) {
  writeFile(path("in.csv"), kHeader + "BLADE RUNNER,SCOTT,1,57,0,1982\n");
  struct Case {
    std::vector<std::string> args;
    std::string report;
    std::string after;
  } cases[] = {
      {{"import", path("in.csv"), path()},
       "1 record stored in " + path() + "\n",
       three() + recordBytes("BLADE RUNNER", "SCOTT", 1, 57, 0, 1982)},
      {{"delete", path(), "3"},
       "deleted record 3: RAN\n1 record deleted from " + path() +
           "; 2 records left, the old file kept as " + path() + "~\n",
       three().substr(0, 2 * kRecord)},
      {{"edit", path(), "1", "--year", "1980"},
       "changed record 1: ALIEN\nrecord 1 of " + path() + " changed; the old file kept as " +
           path() + "~\n",
       [] {
         std::string bytes = three();
         putInt(bytes, 104, 1980);
         return bytes;
       }()},
  };
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.args[0] + ", " + sigabbrev_np(signal));
      writeFile(path(), three());
      const CliRun run = runCli(c.args, [signal] {
        ::setenv("LD_PRELOAD", VR_STOP_AT_EXIT_LIBRARY, 1);
        ::setenv("VR_STOP_AT_EXIT", std::to_string(signal).c_str(), 1);
        // A sanitized build's runtime would rather come first; here it need not.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
      });
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, c.report);
      EXPECT_TRUE(sameBytes(readFile(path()), c.after));
    }
  }
}

}  // namespace
