// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Files that could hold the program up: a FIFO, a socket or a device in place of the record
// file, and a write lock another process keeps. Each operation runs in a child process with a
// deadline, so that one that blocks fails the test instead of hanging it.
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "record_files.h"
#include "storage/file/record_file_io.h"
#include "storage/file_mgr.h"

namespace {

using namespace record_files;
using namespace std::chrono_literals;
using Mgr = FileMgr<Selection>;
using SpecialFileTest = RecordFileTest;

constexpr auto kDeadline = 5s;

// The three opens the windows make, each in a run of its own, and the failure each must give.
struct Open {
  const char* name;
  std::function<void(Mgr&)> call;
  const char* refused;
};
const Open kOpens[] = {
    {"openWrite", [](Mgr& m) { m.openWrite(); }, "OpenWriteError"},
    {"recordCount", [](Mgr& m) { m.recordCount(); }, "OpenReadError"},
    {"openRead", [](Mgr& m) { m.openRead(); }, "OpenReadError"},
};

void makeFifo(const std::string& name) {
  ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
}

// A socket bound to `name`; the descriptor stays open for the rest of the test process.
void makeSocket(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(name.size(), sizeof address.sun_path);
  name.copy(address.sun_path, name.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
}

TEST_F(SpecialFileTest, NoOpenWaitsForAnotherProcessAndAllButARegularFileIsRefused) {
  struct Case {
    const char* what;
    std::string name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a FIFO with no reader and no writer", path("fifo"), makeFifo},
      {"a socket", path("socket"), makeSocket},
      {"/dev/zero", "/dev/zero", nullptr},
      {"/dev/null", "/dev/null", nullptr},
      {"a symbolic link to a FIFO", path("link"),
       [&](const std::string& name) {
         makeFifo(path("linked fifo"));
         std::filesystem::create_symlink(path("linked fifo"), name);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.make) c.make(c.name);
    for (const Open& open : kOpens) {
      SCOPED_TRACE(open.name);
      EXPECT_EQ(thrownWithin(kDeadline,
                             [&] {
                               Mgr files;
                               files.setFileName(c.name.c_str());
                               open.call(files);
                             }),
                open.refused);
    }
  }
}

// The file bound and created as "Set File Name" does, then replaced by a FIFO: SUBMIT's,
// COUNT's and OPEN FILE's opens are refused as well, and nothing waits.
TEST_F(SpecialFileTest, AFifoSwappedInAfterBindingIsRefusedByEveryOpen) {
  for (const Open& open : kOpens) {
    SCOPED_TRACE(open.name);
    std::filesystem::remove(path());
    EXPECT_EQ(thrownWithin(kDeadline,
                           [&] {
                             Mgr files;
                             files.setFileName(path().c_str());
                             files.openWrite();
                             files.closeWrite();
                             std::filesystem::remove(path());
                             if (::mkfifo(path().c_str(), 0600) != 0) throw FileNameSet();
                             open.call(files);
                           }),
              open.refused);
  }
}

// Another process holds the write lock and keeps it: SUBMIT's sequence gives up after the
// bounded wait with FileWriteError, and the file is unchanged.
TEST_F(SpecialFileTest, AWriteLockKeptByAnotherProcessFailsTheWriteInBoundedTime) {
  const std::string before = recordBytes("KEPT", "A");
  writeFile(path(), before);
  int held[2];
  int release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(release[1]);
    const int fd = ::open(path().c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(held[1], "L", 1) != 1) ::_exit(1);
    char byte;
    while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(held[1]);
  ::close(release[0]);
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the holder took no lock";

  EXPECT_EQ(thrownWithin(record_file_io::kLockWait + kDeadline,
                         [&] {
                           Mgr files;
                           files.setFileName(path().c_str());
                           files.openWrite();
                           const Selection record = makeSelection("waiting", "b");
                           files.writeRecord(&record, 108, -1);
                           files.closeWrite();
                         }),
            "FileWriteError");
  EXPECT_EQ(readFile(path()), before);

  ::close(release[1]);
  ::close(held[0]);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
