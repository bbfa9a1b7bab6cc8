// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Every change of the companion (import, edit, delete, undo, and undo with videos stored since)
// with a fault at each system call of its commit, injected by strace: the call fails (EIO), or a
// Ctrl+C or a SIGKILL comes as the program makes it. Before the change is made NAME and NAME~
// stay exactly as they were (bytes and inode); once it is made the program says so, and NAME~
// holds the file as it was just before, or that file is kept beside it under a name the message
// gives. The table of what each case left is printed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;
using CommitFaultsTest = RecordFileTest;

// The calls of a commit that change something or can refuse it.
const char* const kCommitCalls =
    "fchown,fchmod,flistxattr,fsetxattr,fremovexattr,fsync,linkat,rename,renameat2";

// The program under strace, with `inject` (empty: none), its calls logged to `log`.
CliRun runTraced(const std::vector<std::string>& args, const std::string& inject,
                 const std::string& log) {
  return runCli({}, [&] {
    // LeakSanitizer cannot run under ptrace; the other sanitizers can.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : "") + "detect_leaks=0").c_str(), 1);
    std::vector<std::string> words = {
        "strace", "-f", "-qq", "-o", log, "-e", std::string("trace=") + kCommitCalls};
    if (!inject.empty()) {
      words.push_back("-e");
      words.push_back("inject=" + inject);
    }
    words.push_back(VR_CLI);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp("strace", argv.data());
    ::_exit(127);
  });
}

// The calls a run made, in order, from its strace log. The note of the change on the old file
// (storage/file/change_note.h) is called "note": without it, only a later undo refuses.
std::vector<std::string> callsIn(const std::string& log) {
  std::vector<std::string> calls;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string pid, call;
    words >> pid >> call;
    const auto paren = call.find('(');
    if (paren == std::string::npos) continue;
    calls.push_back(call.starts_with("fsetxattr(") &&
                            line.find("video-records.replaced-by") != std::string::npos
                        ? "note"
                        : call.substr(0, paren));
  }
  return calls;
}

struct FileSeen {
  std::string bytes;
  ino_t inode = 0;
  bool operator==(const FileSeen&) const = default;
};

FileSeen seen(const std::string& name) {
  struct stat status;
  if (::lstat(name.c_str(), &status) != 0) return {"(none)", 0};
  return {readFile(name), status.st_ino};
}

std::string recordsOf(const std::string& bytes) {
  return std::to_string(bytes.size() / kRecord) + " records";
}

struct Command {
  const char* what;
  std::vector<std::string> args;
  std::function<void()> setUp;  // NAME and NAME~ as the change finds them
};

TEST_F(CommitFaultsTest, AFaultAtEachCallOfTheCommitLosesNeitherTheFileNorItsBackup) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  const std::string file = path(), backup = path("videos.dat~"), log = path("calls.log");
  const std::string a = recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979);
  const std::string b = recordBytes("HEAT", "MANN", 2, 50, 0, 1995);
  const std::string c = recordBytes("RAN", "KUROSAWA", 2, 42, 0, 1985);
  const std::string earlier = recordBytes("EARLIER", "ONE", 1, 0, 0, 1950);
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nDUNE,LYNCH,2,17,0,1984\n");
  const auto fresh = [&] {
    std::filesystem::remove(file);
    std::filesystem::remove(backup);
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
        std::filesystem::remove(entry.path());
      }
    }
  };
  const auto changed = [&] {  // three videos, one level of backup before
    fresh();
    writeFile(file, a + b + c);
    writeFile(backup, earlier);
  };
  const auto deleted = [&] {  // after `delete 2`: its backup has the note of that change
    changed();
    ASSERT_EQ(runCli({"delete", file, "2"}).status, 0);
  };
  const std::vector<Command> commands = {
      {"import", {"import", path("in.csv"), file}, changed},
      {"edit", {"edit", file, "1", "--year", "1980"}, changed},
      {"delete", {"delete", file, "2"}, changed},
      {"undo", {"undo", file}, deleted},
      {"undo, a video stored since",
       {"undo", file},
       [&] {
         deleted();
         std::ofstream(file, std::ios::binary | std::ios::app) << recordBytes("NEW", "ONE");
       }},
  };
  std::string table =
      "| change | call | fault | exit | NAME before -> after | NAME~ before -> after |\n"
      "|---|---|---|---|---|---|\n";
  for (const Command& command : commands) {
    SCOPED_TRACE(command.what);
    // A run with no fault: what the change makes, and the calls its commit makes.
    command.setUp();
    const FileSeen fileBefore = seen(file), backupBefore = seen(backup);
    const CliRun clean = runTraced(command.args, "", log);
    ASSERT_EQ(clean.status, 0) << clean.err;
    const FileSeen fileMade = seen(file), backupMade = seen(backup);
    ASSERT_EQ(backupMade.bytes, fileBefore.bytes);
    const std::vector<std::string> calls = callsIn(log);
    // The change is the first rename over NAME: the first rename, or the exchange.
    std::size_t change = calls.size();
    for (std::size_t i = 0; i < calls.size() && change == calls.size(); ++i) {
      if (calls[i] == "rename" || calls[i] == "renameat2") change = i;
    }
    ASSERT_LT(change, calls.size());
    const bool exchanges = calls[change] == "renameat2";

    std::map<std::string, int> seenCalls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const bool note = calls[i] == "note";
      const std::string call = note ? "fsetxattr" : calls[i];
      const int nth = ++seenCalls[call];
      for (const char* fault : {"EIO", "SIGINT", "SIGKILL"}) {
        const std::string at = note ? "fsetxattr (the note)" : call + " #" + std::to_string(nth);
        SCOPED_TRACE(at + ", " + fault);
        command.setUp();
        const FileSeen fileStart = seen(file), backupStart = seen(backup);
        const std::string inject =
            call + (fault == std::string("EIO") ? ":error=EIO" : std::string(":signal=") + fault) +
            ":when=" + std::to_string(nth);
        const CliRun run = runTraced(command.args, inject, path("fault.log"));
        const FileSeen fileNow = seen(file), backupNow = seen(backup);
        const bool unchanged = fileNow == fileStart && backupNow == backupStart;
        // Made: the new bytes at NAME, and NAME~ the very file that was at NAME.
        const bool made =
            fileNow.bytes == fileMade.bytes && (!exchanges || fileNow.inode == backupStart.inode);
        const bool backupKept = backupNow == fileStart;
        std::optional<std::string> aside;  // the old file under a scratch name beside NAME~
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
          const std::string name = entry.path().filename().string();
          if (fileNow != fileStart && name.starts_with("videos.dat~.tmp-") &&
              seen(entry.path()) == fileStart) {
            aside = name;
          }
        }
        if (fault == std::string("EIO") && note) {
          EXPECT_EQ(run.status, 0) << run.err;
          EXPECT_TRUE(made && backupKept);
        } else if (fault == std::string("EIO")) {
          if (i <= change) {
            EXPECT_EQ(run.status, 2) << run.err;
            EXPECT_TRUE(unchanged);
          } else {
            // Done, not finished: the message says the change is made.
            EXPECT_EQ(run.status, 3) << run.err;
            EXPECT_TRUE(made);
            EXPECT_NE(run.err.find(command.what == std::string("import") ? "1 record stored"
                                   : exchanges                           ? "is back in place"
                                                                         : "the change is made"),
                      std::string::npos)
                << run.err;
            EXPECT_TRUE(backupKept || (backupNow == backupStart && aside &&
                                       run.err.find(*aside) != std::string::npos))
                << run.err;
          }
        } else if (fault == std::string("SIGINT")) {
          // Heard before the change, it stops it; from the change on it is too late to.
          EXPECT_EQ(run.status, i < change ? 128 + SIGINT : 0) << run.err;
          EXPECT_TRUE(i < change ? unchanged : made && backupKept);
        } else {
          EXPECT_EQ(run.status, 128 + SIGKILL);
          if (i <= change) {
            EXPECT_TRUE(unchanged);
          } else {
            EXPECT_TRUE(made);
            // Killed before the backup's rename: the old file waits beside NAME~.
            EXPECT_TRUE(backupKept || (backupNow == backupStart && aside));
          }
        }
        if (unchanged && fault != std::string("SIGKILL")) {
          for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << entry.path();
          }
        }
        const auto describe = [&](const FileSeen& before, const FileSeen& after) {
          if (before == after) return recordsOf(before.bytes) + ", the same file";
          return recordsOf(before.bytes) + " -> " + recordsOf(after.bytes) +
                 (after == fileStart ? " (NAME's file before)" : "");
        };
        table += "| " + std::string(command.what) + " | " + at + " | " + fault + " | " +
                 std::to_string(run.status) + " | " + describe(fileStart, fileNow) + " | " +
                 describe(backupStart, backupNow) + (aside ? "; old file kept as " + *aside : "") +
                 " |\n";
        // The next change sweeps what a kill left, but the old file a scratch name alone holds.
        if (fault == std::string("SIGKILL") && !exchanges) {
          ASSERT_EQ(runCli({"edit", file, "1", "--owner", "SWEPT"}).status, 0);
          for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") == std::string::npos) continue;
            EXPECT_TRUE(aside && name == *aside) << name;
          }
        }
      }
    }
  }
  std::printf("%s", table.c_str());
}

}  // namespace
