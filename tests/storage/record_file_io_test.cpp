// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The primitives every appender shares, where the file manager's tests cannot show them.
#include "storage/file/record_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "posix/file_calls.h"
#include "posix/file_descriptor.h"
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

// The new file beside a record file has no name where the file system allows, and lies in that
// file's folder; a name made fresh beside a file is one its sweep knows as such, and no other.
TEST_F(RecordFileIoTest, ANewFileBesideOneAndFreshNamesAreKnownForWhatTheyAre) {
  writeFile(path(), "");
  std::string scratch = "left over";
  const FileDescriptor beside(posix_io::openNewFileBeside(path(), scratch));
  ASSERT_GE(beside.get(), 0) << std::strerror(errno);
  struct stat file, made;
  ASSERT_EQ(::stat(path().c_str(), &file), 0);
  ASSERT_EQ(::fstat(beside.get(), &made), 0);
  EXPECT_EQ(made.st_dev, file.st_dev);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  // No name, or, on a file system without unnamed files, a fresh one beside the file.
  if (scratch.empty()) {
    EXPECT_EQ(made.st_nlink, 0u);
  } else {
    EXPECT_TRUE(posix_io::isFreshNameOf(scratch, path())) << scratch;
  }

  const std::string fresh = posix_io::linkAtFreshName(beside.get(), path());
  ASSERT_FALSE(fresh.empty()) << std::strerror(errno);
  EXPECT_NE(fresh, scratch);
  EXPECT_TRUE(posix_io::isFreshNameOf(fresh, path()));
  EXPECT_TRUE(posix_io::isFreshNameOf(posix_io::nameOfPath(fresh), "videos.dat"));
  for (const std::string other :
       {"videos.dat", "videos.dat.tmp-", "videos.dat.tmp-abc12", "videos.dat.tmp-abc1234",
        "videos.dat.tmp-abc-12", "videos.dat~.tmp-abc123", "other.dat.tmp-abc123"}) {
    EXPECT_FALSE(posix_io::isFreshNameOf(other, "videos.dat")) << other;
  }
  EXPECT_TRUE(posix_io::isFreshNameOf("videos.dat~.tmp-aZ09xY", "videos.dat~"));
  EXPECT_EQ(posix_io::nameOfPath("/a/b/videos.dat"), "videos.dat");
  EXPECT_EQ(posix_io::nameOfPath("videos.dat"), "videos.dat");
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
