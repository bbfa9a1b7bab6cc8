// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The primitives every appender shares, where the file manager's tests cannot show them.
#include "storage/file/record_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "posix/file_calls.h"
#include "record_files.h"
#include "storage/file_mgr.h"

namespace {

using namespace record_files;
using RecordFileIoTest = RecordFileTest;
namespace fs = std::filesystem;

// A new file's name is kept by syncing the folder that holds its entry: through a symbolic
// link that is the folder at the end of the links, not the link's own.
TEST_F(RecordFileIoTest, TheFolderToSyncIsThatOfTheFileTheNameLeadsTo) {
  fs::create_directory(path("links"));
  fs::create_directory(path("files"));
  const std::string files = fs::canonical(path("files")).string();
  fs::create_symlink(path("files/new.dat"), path("links/absolute"));
  fs::create_symlink("../files/new.dat", path("links/relative"));
  fs::create_symlink(path("links/absolute"), path("links/chain"));

  // Created through the link as "Set File Name" does: the file lands in the other folder.
  FileMgr<Selection> manager;
  manager.setFileName(path("links/absolute").c_str());
  manager.openWrite();
  manager.closeWrite();
  ASSERT_TRUE(fs::is_regular_file(path("files/new.dat")));

  struct Case {
    std::string name;
    std::string folder;
  } cases[] = {
      {path("links/absolute"), files},
      {path("links/relative"), files},
      {path("links/chain"), files},
      {path("files/new.dat"), path("files")},
      {"videos.dat", "."},
      {"/videos.dat", "/"},
      {path("links/dangling"), ""},
  };
  fs::create_symlink(path("missing/x.dat"), path("links/dangling"));
  for (const Case& c : cases) {
    EXPECT_EQ(posix_io::folderToSync(c.name.c_str()), c.folder) << c.name;
  }
}

// A wait for the write lock whose token is stopped ends at once, however long it was to last: a
// program stopped by a signal does not sit it out. A wait without the token takes the lock as
// before.
TEST_F(RecordFileIoTest, ACancelledLockWaitEndsAtOnce) {
  writeFile(path(), "");
  const int holder = ::open(path().c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const int waiter = ::open(path().c_str(), O_WRONLY | O_CLOEXEC);
  std::atomic<bool> started = false;
  std::atomic<int> stop = 0;
  bool held = true;
  int error = 0;
  std::thread waiting([&] {
    started = true;
    const record_file_io::WriteLock lock(waiter, std::chrono::hours(1), StopToken(stop));
    held = lock.held();
    error = errno;
  });
  while (!started) std::this_thread::yield();
  stop = 1;
  waiting.join();
  EXPECT_FALSE(held);
  EXPECT_EQ(error, EINTR);

  ::close(holder);
  const record_file_io::WriteLock again(waiter, std::chrono::milliseconds(0));
  EXPECT_TRUE(again.held());
  ::close(waiter);
}

}  // namespace
