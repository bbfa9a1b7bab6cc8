// The built program run as a user runs it: arguments, exit status, standard output and error,
// and the record file's bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

struct CliRun {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out, err;
};

// Runs the program with `args`, standard input closed; `beforeExec` runs in the child. Killed
// after a deadline, so that a run that hangs fails instead of hanging the test.
CliRun runCli(const std::vector<std::string>& args, const std::function<void()>& beforeExec = {}) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(0);
    if (beforeExec) beforeExec();
    std::vector<char*> argv{const_cast<char*>(VR_CLI)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(VR_CLI, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  CliRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[] = {&run.out, &run.err};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (::poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (open > 0) {
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << "the run did not end within its deadline";
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

using CliRunTest = RecordFileTest;

TEST_F(CliRunTest, HelpAndVersionOnTheProgramAndEachCommand) {
  for (const char* command : {"", "list", "export", "import", "check"}) {
    std::vector<std::string> args;
    if (*command != '\0') args.push_back(command);
    args.push_back("--help");
    const CliRun help = runCli(args);
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("Usage: video-records-cli"), std::string::npos) << help.out;
    args.back() = "--version";
    const CliRun version = runCli(args);
    EXPECT_EQ(version.status, 0) << command;
    EXPECT_EQ(version.out, "video-records-cli " VR_VERSION "\n") << command;
  }
}

TEST_F(CliRunTest, BadArgumentsAndBadFilesEndWithStatus2AndTheReason) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  writeFile(path(), recordBytes("A", "B"));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"no command", {}, "A subcommand is required"},
      {"unknown command", {"show", path()}, "subcommand"},
      {"no file", {"list"}, "FILE is required"},
      {"unknown format", {"export", "--format", "xml", path()}, "xml"},
      {"missing file", {"list", path("missing")}, path("missing") + ": No such file or directory"},
      {"folder", {"export", dir_}, dir_ + ": Is a directory"},
      {"a FIFO with no writer, which must not hang the open",
       {"check", path("fifo")},
       path("fifo") + ": not a regular file"},
      {"a device", {"list", "/dev/null"}, "/dev/null: not a regular file"},
      {"import into a folder", {"import", path("in.csv"), dir_}, dir_ + ": cannot open it"},
      {"import into a FIFO",
       {"import", path("in.csv"), path("fifo")},
       path("fifo") + ": not a regular file"},
      {"a full output", {"export", path()}, "standard output: No space left on device"},
  };
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n");
  for (const Case& c : cases) {
    const CliRun run = runCli(c.args, [&] {
      if (std::string(c.what) == "a full output") ::dup2(::open("/dev/full", O_WRONLY), 1);
    });
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
  }
  EXPECT_EQ(readFile(path()), recordBytes("A", "B"));
}

TEST_F(CliRunTest, ListShowsAnAlignedTableOfTheWholeRecords) {
  writeFile(path(), recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979) +
                        recordBytes("M\xC3\x84"
                                    "DCHEN",
                                    "CAF\xC9", 0, 5, 9, -1) +
                        recordBytes("TAB\tHERE", "X", 24, -1, 0, 2000) + "TORN");
  const CliRun run = runCli({"list", path()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "No.  Title     Owner     Length  Year\n"
            "  1  ALIEN     RIDLEY   1:57:00  1979\n"
            "  2  M\xC3\x84"
            "DCHEN   CAF\xC3\x89     0:05:09    -1\n"
            "  3  TAB\xEF\xBF\xBDHERE  X       24:-1:00  2000\n");
}

TEST_F(CliRunTest, CheckReportsWithExitStatus0Or1AndNeverWrites) {
  writeFile(path(), recordBytes("A", "B"));
  EXPECT_EQ(runCli({"check", path()}).status, 0);
  writeFile(path(), recordBytes("A", "B") + "XY");
  const CliRun torn = runCli({"check", path()});
  EXPECT_EQ(torn.status, 1);
  EXPECT_NE(torn.out.find("a torn tail of 2 bytes"), std::string::npos) << torn.out;
  EXPECT_EQ(readFile(path()), recordBytes("A", "B") + "XY");
}

// An import killed part way leaves its records and a rollback record holding the size before it.
TEST_F(CliRunTest, EveryCommandStopsWhereAnUnfinishedImportBegan) {
  const std::string before =
      recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979) + recordBytes("HEAT", "MANN", 2, 50, 0, 1995);
  const std::string left = recordBytes("PART", "ONE") + recordBytes("PART", "TWO") +
                           recordBytes("PART", "THREE") + "TORNBYTES!";
  const std::string rollback =
      "video-records: an import under way or interrupted; size before it 216 bytes\n";
  writeFile(path(), before + left);
  writeFile(path("videos.dat.rollback"), rollback);

  const CliRun check = runCli({"check", path()});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, path() + ": 2 records\n" + path() +
                           ": an interrupted import had added 3 records (334 bytes); they are not "
                           "counted, and the next write cuts them off\n");
  const CliRun list = runCli({"list", path()});
  EXPECT_EQ(list.out.find("PART"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("HEAT"), std::string::npos) << list.out;
  const CliRun exported = runCli({"export", path()});
  EXPECT_EQ(exported.out,
            "title,owner,hours,minutes,seconds,year\r\nALIEN,RIDLEY,1,57,0,1979\r\n"
            "HEAT,MANN,2,50,0,1995\r\n");

  {  // the same, while the importer is alive and holds the lock
    const int importer = ::open(path().c_str(), O_WRONLY);
    ASSERT_EQ(::flock(importer, LOCK_EX), 0);
    const CliRun live = runCli({"check", path()});
    EXPECT_NE(live.out.find(": an import under way has added 3 records (334 bytes) so far"),
              std::string::npos)
        << live.out;
    ::close(importer);
  }
  EXPECT_EQ(readFile(path()), before + left) << "no reader changes the file";
  EXPECT_EQ(readFile(path("videos.dat.rollback")), rollback);

  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nRAN,KUROSAWA,2,42,0,1985\n");
  EXPECT_EQ(runCli({"import", path("in.csv"), path()}).status, 0);
  EXPECT_EQ(readFile(path()), before + recordBytes("RAN", "KUROSAWA", 2, 42, 0, 1985));
  EXPECT_FALSE(exists(path("videos.dat.rollback")));
  EXPECT_EQ(runCli({"check", path()}).status, 0);
}

// Records as the entry window makes them go out and back in unchanged, byte for byte.
TEST_F(CliRunTest, ExportThenImportGivesTheSameFile) {
  std::string original;
  const std::string texts[] = {
      "PLAIN",
      "WITH, COMMA",
      "\"QUOTED\"",
      "LINE\r\nEND",
      " BLANKS AT ENDS ",
      "M\xC3\x84"
      "DCHEN",
      "\xE6\x97\xA5\xE6\x9C\xAC",
      std::string(38, 'L'),
      "TAB\tAND\\",
  };
  int n = 0;
  for (const std::string& title : texts) {
    original += recordBytes(title, std::string(49 - n, 'O'), n % 24, n % 60, 59 - n, 1900 + n);
    original += recordBytes("X", title, -n, -1, 0, -2147483647 - 1);
    ++n;
  }
  writeFile(path(), original);
  const CliRun exported = runCli({"export", path()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  writeFile(path("out.csv"), exported.out);
  const CliRun imported = runCli({"import", path("out.csv"), path("copy.dat")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "18 records stored in " + path("copy.dat") + "\n");
  EXPECT_EQ(readFile(path("copy.dat")), original);

  // Stored is stored: a report that cannot be written does not make the import a failure.
  const CliRun unreported = runCli({"import", path("out.csv"), path("again.dat")},
                                   [] { ::dup2(::open("/dev/full", O_WRONLY), 1); });
  EXPECT_EQ(unreported.status, 0) << unreported.err;
  EXPECT_EQ(readFile(path("again.dat")), original);
}

// A CSV from a pipe (`<(...)` in a shell): opened without waiting, then read until its end.
TEST_F(CliRunTest, ImportReadsACsvFromAPipe) {
  ASSERT_EQ(::mkfifo(path("csv").c_str(), 0600), 0);
  // Waits for the program to open its end, with a deadline, so that a failed run cannot leave
  // the writer blocked for ever.
  std::thread writer([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd;
    while ((fd = ::open(path("csv").c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    const std::string csv = "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\n";
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, csv.data(), csv.size()), static_cast<ssize_t>(csv.size()));
      ::close(fd);
    }
  });
  const CliRun run = runCli({"import", path("csv"), path()});
  writer.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(path()), recordBytes("A", "B", 1, 2, 3, 4));
}

TEST_F(CliRunTest, ABadRowIsReportedAndNothingIsStored) {
  writeFile(path(), recordBytes("A", "B"));
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nA,B,1,2,3,4\nC,D,1,2,3,y\n");
  const CliRun run = runCli({"import", path("in.csv"), path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "video-records-cli: " + path("in.csv") +
                         ": line 3, column year: 'y' is not a valid integer value\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFile(path()), recordBytes("A", "B"));
}

// A file-size limit the import crosses part way: the rows written before the refused write are
// cut off again, and the file is back at its size before the import.
TEST_F(CliRunTest, AnImportStoppedByAFileSizeLimitLeavesTheFileAsItWas) {
  const std::string before = recordBytes("KEPT", "A") + recordBytes("KEPT", "B");
  std::string csv = "title,owner,hours,minutes,seconds,year\n";
  for (int i = 0; i < 20000; ++i) csv += "T" + std::to_string(i) + ",O,1,2,3,2000\n";
  writeFile(path("in.csv"), csv);
  for (const rlim_t limit : {rlim_t{216 + 1000 * 108 + 50}, rlim_t{216}}) {
    writeFile(path(), before);
    const CliRun run = runCli({"import", path("in.csv"), path()}, [limit] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &size);
    });
    EXPECT_EQ(run.status, 2) << "limit " << limit;
    EXPECT_NE(run.err.find(path() + ": writing: File too large"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(path()), before) << "limit " << limit;
  }
}

}  // namespace
