// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A record file replaced whole: the records kept, byte for byte; the old file as its backup; its
// permissions, owner and links; refusals and real faults that leave everything as it was; and an
// appender that opened the old file finding the new one.
#include "storage/file/record_file_rewrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "posix/file_calls.h"
#include "record_files.h"

namespace {

using namespace record_files;
using RecordFileRewriteTest = RecordFileTest;
using Keep = std::function<bool(std::uint64_t, void*)>;

std::string records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += recordBytes("T" + std::to_string(i), "O", 1, 2, 3, i);
  return bytes;
}

// What replace() threw, or "" when it put the new file in place.
std::string replaceError(const std::string& name, const Keep& keep) {
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(name.c_str(), kRecord);
  if (!rewrite) return rewrite.failure().reason;
  const FileResult<void> replaced = rewrite->replace(keep);
  return replaced ? "" : replaced.failure().reason;
}

ino_t inodeOf(const std::string& name) {
  struct stat status {};
  ::stat(name.c_str(), &status);
  return status.st_ino;
}

TEST_F(RecordFileRewriteTest, TheRecordsKeptGoOverByteForByteAndTheOldFileBecomesTheBackup) {
  // More records than one buffer holds, so that the kept ones close up across buffers.
  const std::string first = records(10000), last = records(10000);
  // Fields as another writer may leave them, in the middle: bytes after the first zero, no zero
  // at all.
  std::string odd = recordBytes("SHORT", "OWNER");
  odd.replace(10, 5, "AFTER");
  odd.replace(40, 52, std::string(52, 'X'));
  const std::string old = first + odd + last;
  struct Case {
    const char* what;
    Keep keep;
    std::string expected;
  } cases[] = {
      {"every record", [](std::uint64_t, void*) { return true; }, old},
      {"none", [](std::uint64_t, void*) { return false; }, ""},
      {"all but every third, and the odd one",
       [](std::uint64_t index, void*) { return index % 3 != 0 && index != 10000; },
       [&] {
         std::string kept;
         for (int i = 0; i < 20001; ++i) {
           if (i % 3 != 0 && i != 10000) kept += old.substr(i * kRecord, kRecord);
         }
         return kept;
       }()},
      {"one changed in place",
       [](std::uint64_t index, void* record) {
         if (index == 10000) static_cast<char*>(record)[104] = 7;
         return true;
       },
       first + odd.substr(0, 104) + '\7' + odd.substr(105) + last},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path(), old + "TORN");  // a torn tail is no record and is not carried over
    const ino_t before = inodeOf(path());
    EXPECT_EQ(replaceError(path(), c.keep), "");
    EXPECT_TRUE(sameBytes(readFile(path()), c.expected));
    EXPECT_TRUE(sameBytes(readFile(path("videos.dat~")), old + "TORN"));
    EXPECT_EQ(inodeOf(path("videos.dat~")), before);
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"videos.dat", "videos.dat~"}));
  }
}

TEST_F(RecordFileRewriteTest, TheBackupIsOneLevelAndReplacedEachTime) {
  writeFile(path(), records(3));
  const auto dropFirst = [](std::uint64_t index, void*) { return index != 0; };
  ASSERT_EQ(replaceError(path(), dropFirst), "");
  ASSERT_EQ(replaceError(path(), dropFirst), "");
  EXPECT_EQ(readFile(path()), records(3).substr(2 * kRecord));
  EXPECT_EQ(readFile(path("videos.dat~")), records(3).substr(kRecord));
  EXPECT_EQ(filesIn(dir_).size(), 2u);
}

TEST_F(RecordFileRewriteTest, NewRecordsFollowTheKeptOnesAndTheNewFileIsTheOneAtTheName) {
  // With a torn tail, which the new records must not follow.
  writeFile(path(), records(3) + "TORN");
  const std::string added = recordBytes("NEW", "ONE", 1, 0, 0, 2001) + recordBytes("NEW", "TWO");
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
  ASSERT_TRUE(rewrite);
  ASSERT_TRUE(
      rewrite->replace([](std::uint64_t index, void*) { return index != 1; }, added.data(), 2));
  const std::string kept = records(3);
  EXPECT_EQ(readFile(path()), kept.substr(0, kRecord) + kept.substr(2 * kRecord) + added);
  ASSERT_TRUE(rewrite->newFile().has_value());
  EXPECT_TRUE(*rewrite->newFile() == *identityOfFile(path().c_str()));
  EXPECT_EQ(rewrite->newFile()->size, static_cast<off_t>(4 * kRecord));
}

TEST_F(RecordFileRewriteTest, TheNewFileKeepsThePermissionBitsAndTheOwner) {
  writeFile(path(), records(2));
  ASSERT_EQ(::chmod(path().c_str(), 0604), 0);
  // Only root may give a file to someone else; anyone else's files are their own already.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path().c_str(), 4321, 4322), 0);
  }
  struct stat before;
  ASSERT_EQ(::stat(path().c_str(), &before), 0);
  ASSERT_EQ(replaceError(path(), [](std::uint64_t, void*) { return true; }), "");
  struct stat after;
  ASSERT_EQ(::stat(path().c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (root) {
    EXPECT_EQ(after.st_uid, 4321u);
  }
}

TEST_F(RecordFileRewriteTest, ASymbolicLinkStaysALinkAndTheFileItLeadsToIsReplaced) {
  ASSERT_EQ(::mkdir(path("real").c_str(), 0755), 0);
  writeFile(path("real/videos.dat"), records(2));
  ASSERT_EQ(::symlink("real/videos.dat", path("link.dat").c_str()), 0);
  ASSERT_EQ(replaceError(path("link.dat"), [](std::uint64_t index, void*) { return index == 1; }),
            "");
  char target[64] = {};
  ASSERT_GT(::readlink(path("link.dat").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "real/videos.dat");
  EXPECT_EQ(readFile(path("real/videos.dat")), records(2).substr(kRecord));
  EXPECT_EQ(readFile(path("real/videos.dat~")), records(2));
  EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"link.dat", "real"}));
  EXPECT_EQ(filesIn(path("real")), (std::set<std::string>{"videos.dat", "videos.dat~"}));
}

TEST_F(RecordFileRewriteTest, WhatCannotBeReplacedIsLeftAsItWas) {
  writeFile(path(), records(2));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const int held = ::open(path().c_str(), O_RDONLY);
  struct Case {
    std::string name;
    std::string error;
    std::function<void()> before;
  } cases[] = {
      {path("missing"), "cannot open it for writing: No such file or directory", {}},
      {dir_, "cannot open it for writing: Is a directory", {}},
      {path("fifo"), "not a regular file", {}},  // without waiting for a reader
      {path(), "another writer keeps its lock", [&] { ASSERT_EQ(::flock(held, LOCK_EX), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) c.before();
    const FileResult<RecordFileRewrite> rewrite =
        RecordFileRewrite::open(c.name.c_str(), kRecord, std::chrono::milliseconds(100));
    if (rewrite) {
      ADD_FAILURE() << "opened";
    } else {
      EXPECT_EQ(rewrite.failure().reason, c.error);
    }
    EXPECT_EQ(readFile(path()), records(2));
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"videos.dat", "fifo"}));
  }
  ::close(held);
}

// A stop asked of the token is heard before the change's rename, in the copy of an import's
// records or just before the rename: the file stays as it was and no scratch name is left.
TEST_F(RecordFileRewriteTest, AStopBeforeTheRenameChangesNothing) {
  std::atomic<int> stop = 0;
  const int staged = posix_io::openUnnamedFile(dir_.c_str());
  ASSERT_GE(staged, 0);
  ASSERT_TRUE(posix_io::writeAll(staged, records(3).data(), 3 * kRecord));
  struct Case {
    const char* what;
    std::function<FileResult<void>(RecordFileRewrite&)> change;
    std::string error;
    std::set<std::string> files;
  } cases[] = {
      {"replace",
       [](RecordFileRewrite& r) { return r.replace([](std::uint64_t, void*) { return true; }); },
       "cannot put the new file in its place: Interrupted system call",
       {"videos.dat"}},  // heard once both scratch names are made: they go again
      {"appendFrom",
       [&](RecordFileRewrite& r) { return r.appendFrom(staged, 3 * kRecord, true); },
       "writing the new file: Interrupted system call",
       {"videos.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("videos.dat~"));
    writeFile(path(), records(2));
    stop = 0;
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(
        path().c_str(), kRecord, std::chrono::milliseconds(100), StopToken(stop));
    ASSERT_TRUE(rewrite);
    stop = SIGINT;
    const FileResult<void> changed = c.change(*rewrite);
    if (changed) {
      ADD_FAILURE() << "changed";
    } else {
      EXPECT_EQ(changed.failure().reason, c.error);
    }
    EXPECT_FALSE(rewrite->replaced());
    EXPECT_EQ(readFile(path()), records(2));
    EXPECT_EQ(filesIn(dir_), c.files);
  }
  ::close(staged);
}

// The pass gives the change up by what it returns, at the first record or in a later buffer,
// records already changed and left out before it: that failure comes back as it was given, and
// the file, its backup and the folder stay as they were.
TEST_F(RecordFileRewriteTest, APassThatGivesUpChangesNothingAndItsFailureComesBack) {
  const std::string old = records(10000);
  for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{9000}}) {
    SCOPED_TRACE(at);
    writeFile(path(), old);
    writeFile(path("videos.dat~"), "EARLIER");
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    const FileResult<void> replaced =
        rewrite->replace([&](std::uint64_t index, void* record) -> RecordFileRewrite::RecordKept {
          if (index == at) return refusal("videos.dat", FileStep::changed, "seen otherwise");
          std::memset(record, 'Z', 10);
          return index % 2 == 0;
        });
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.failure().text(), "videos.dat: seen otherwise");
    EXPECT_EQ(replaced.failure().step, FileStep::changed);
    EXPECT_FALSE(replaced.failure().changeMade);
    EXPECT_FALSE(rewrite->replaced());
    EXPECT_EQ(readFile(path()), old);
    EXPECT_EQ(readFile(path("videos.dat~")), "EARLIER");
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"videos.dat", "videos.dat~"}));
  }
}

// A file-size limit met while the new file is written, at its first buffer or a later one: the
// file, its backup and the folder stay as they were. Run in a child, so that the limit stays
// there.
TEST_F(RecordFileRewriteTest, AWriteRefusedByAFileSizeLimitChangesNothing) {
  const std::string old = records(20000);
  writeFile(path("videos.dat~"), "EARLIER");
  for (const rlim_t limit : {rlim_t{100}, rlim_t{9000 * 108}}) {
    writeFile(path(), old);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &size);
      const std::string error = replaceError(path(), [](std::uint64_t, void*) { return true; });
      ::_exit(error == "writing the new file: File too large" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
    EXPECT_TRUE(sameBytes(readFile(path()), old)) << "limit " << limit;
    EXPECT_EQ(readFile(path("videos.dat~")), "EARLIER");
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{"videos.dat", "videos.dat~"}));
  }
}

// The window's store opens the file by name and only then takes the lock: a file replaced or
// removed in between must not take the record with it.
TEST_F(RecordFileRewriteTest, AStoreThatOpenedTheFileBeforeItWentLandsInTheFileAtTheName) {
  const Selection stored = makeSelection("stored", "late");
  struct Case {
    const char* what;
    std::function<void()> inBetween;
    std::string expected;
  } cases[] = {
      {"replaced by a rewrite",
       [&] { ASSERT_EQ(replaceError(path(), [](std::uint64_t i, void*) { return i == 1; }), ""); },
       records(2).substr(kRecord) + bytesOf(stored)},
      {"removed", [&] { ASSERT_EQ(::unlink(path().c_str()), 0); }, bytesOf(stored)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path("videos.dat~"));
    writeFile(path(), records(2));
    FileMgr<Selection> files;
    files.setFileName(path().c_str());
    files.openWrite();
    c.inBetween();
    files.writeRecord(&stored, kRecord, -1);
    files.closeWrite();
    EXPECT_TRUE(sameBytes(readFile(path()), c.expected));
    if (exists(path("videos.dat~"))) {
      EXPECT_EQ(readFile(path("videos.dat~")), records(2));
    }
  }
}

}  // namespace
