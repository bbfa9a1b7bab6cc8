// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A batch of records lands whole or not at all: real faults, torn tails and the open rules.
#include "storage/file/batch_append.h"

#include <fcntl.h>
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

#include "record_files.h"
#include "storage/file/record_file_io.h"

namespace {

using namespace record_files;
using BatchAppendTest = RecordFileTest;

// Why the batch failed, or "" when it was committed.
std::string errorOf(const std::string& name, int count) {
  FileResult<BatchAppend> batch = BatchAppend::open(name.c_str(), kRecord);
  if (!batch) return batch.failure().reason;
  for (int i = 0; i < count; ++i) {
    const std::string record = recordBytes("T" + std::to_string(i), "O", 1, 2, 3, i);
    if (const FileResult<void> added = batch->add(record.data()); !added) {
      return added.failure().reason;
    }
  }
  const FileResult<void> committed = batch->commit();
  return committed ? "" : committed.failure().reason;
}

// The file's bytes once the batch is gone.
std::string appendAll(const std::string& name, int count) {
  EXPECT_EQ(errorOf(name, count), "");
  return readFile(name);
}

std::string records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += recordBytes("T" + std::to_string(i), "O", 1, 2, 3, i);
  return bytes;
}

TEST_F(BatchAppendTest, ACommittedBatchFollowsTheRecordsAlreadyThere) {
  const std::string before = recordBytes("OLD", "ONE");
  writeFile(path(), before);
  EXPECT_EQ(appendAll(path(), 20000), before + records(20000));
}

// Records read back in order across buffers, and taken out again wherever they are (the first,
// neighbours, the last): the commit holds the rest in order, also when they are the new file.
TEST_F(BatchAppendTest, RecordsAreReadBackAndLeftOutInOrder) {
  for (const std::string& before : {std::string(), recordBytes("OLD", "ONE")}) {
    writeFile(path(), before);
    FileResult<BatchAppend> batch = BatchAppend::open(path().c_str(), kRecord);
    ASSERT_TRUE(batch);
    for (int i = 0; i < 20000; ++i)
      ASSERT_TRUE(batch->add(recordBytes("T" + std::to_string(i), "O", 1, 2, 3, i).data()));
    std::string readBack;
    ASSERT_TRUE(batch->readBack(
        [&](const void* record) { readBack.append(static_cast<const char*>(record), kRecord); }));
    EXPECT_EQ(readBack, records(20000));
    ASSERT_TRUE(batch->leaveOut({0, 8191, 8192, 8193, 12345, 19999}));
    EXPECT_EQ(batch->recordCount(), 19994u);
    ASSERT_TRUE(batch->commit());
    std::string expected = before;
    for (int i = 0; i < 20000; ++i) {
      if (i != 0 && i != 8191 && i != 8192 && i != 8193 && i != 12345 && i != 19999) {
        expected += recordBytes("T" + std::to_string(i), "O", 1, 2, 3, i);
      }
    }
    EXPECT_EQ(readFile(path()), expected);
  }
}

TEST_F(BatchAppendTest, AMissingFileIsCreatedWithTheUsualPermissions) {
  const mode_t mask = ::umask(022);
  EXPECT_EQ(appendAll(path(), 1), records(1));
  ::umask(mask);
  struct stat status;
  ASSERT_EQ(::stat(path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(BatchAppendTest, ATornTailIsDroppedByACommitAndKeptWhenTheBatchIsLost) {
  const std::string whole = recordBytes("A", "B");
  writeFile(path(), whole + "TORN");
  EXPECT_EQ(appendAll(path(), 2), whole + records(2));
  writeFile(path(), whole + "TORN");
  {
    FileResult<BatchAppend> batch = BatchAppend::open(path().c_str(), kRecord);
    ASSERT_TRUE(batch);
    ASSERT_TRUE(batch->add(whole.data()));
  }  // never committed: nothing of the file changes
  EXPECT_EQ(readFile(path()), whole + "TORN");
}

// A file-size limit met part way through the batch, while it is staged or while the new file is
// written: the file is as it was. Run in a child, so that the limit stays there.
TEST_F(BatchAppendTest, AWriteRefusedByAFileSizeLimitLeavesNothingOfTheBatch) {
  const std::string before = records(2);
  for (const rlim_t limit : {rlim_t{216}, rlim_t{216 + 50}, rlim_t{216 + 9000 * 108 + 7}}) {
    writeFile(path(), before);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &size);
      const std::string error = errorOf(path(), 20000);
      ::_exit(error.find(": File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
    EXPECT_EQ(readFile(path()), before) << "limit " << limit;
  }
}

TEST_F(BatchAppendTest, OnlyARegularFileTakesRecords) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string error;
  } cases[] = {
      {dir_, "cannot open it for writing: Is a directory"},
      {path("fifo"), "not a regular file"},  // and the open does not wait for a reader
      {"/dev/full", "not a regular file"},
      {path("no/such/folder"), "cannot open it for writing: No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(c.name, 1), c.error) << c.name;
  }
}

// Commits a batch in a child process while this one may hold the lock; `started` gets a pipe
// that yields what the batch threw ("" when it got the lock) once the child has an answer.
pid_t batchInChild(const std::string& name, int& started) {
  int result[2];
  if (::pipe(result) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(result[0]);
    std::string error;
    FileResult<BatchAppend> batch = BatchAppend::open(name.c_str(), kRecord);
    if (!batch) {
      error = batch.failure().reason;
    } else {
      const std::string record = recordBytes("A", "B");
      FileResult<void> done = batch->add(record.data());
      if (done) done = batch->commit();
      if (!done) error = done.failure().reason;
    }
    error += '\n';
    ::_exit(::write(result[1], error.data(), error.size()) == ssize_t(error.size()) ? 0 : 1);
  }
  ::close(result[1]);
  started = result[0];
  return pid;
}

// What the child said within `deadline`, or "hung" (the child is then killed).
std::string answerOf(pid_t pid, int pipe, std::chrono::milliseconds deadline) {
  pollfd ready{pipe, POLLIN, 0};
  std::string answer = "hung";
  if (::poll(&ready, 1, static_cast<int>(deadline.count())) == 1) {
    char bytes[256];
    const ssize_t got = ::read(pipe, bytes, sizeof bytes);
    answer = got > 0 ? std::string(bytes, static_cast<std::size_t>(got) - 1) : "no answer";
  } else {
    ::kill(pid, SIGKILL);
  }
  ::close(pipe);
  ::waitpid(pid, nullptr, 0);
  return answer;
}

TEST_F(BatchAppendTest, WaitsForAnotherWritersLockButNotForEver) {
  writeFile(path(), "");
  int held = ::open(path().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  int pipe;
  pid_t pid = batchInChild(path(), pipe);
  // The child cannot have the lock while this process holds it: no answer comes yet.
  pollfd waiting{pipe, POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 200), 0);
  ::flock(held, LOCK_UN);
  EXPECT_EQ(answerOf(pid, pipe, std::chrono::seconds(30)), "");

  // The commit put a new file at the name: its lock is the one to hold.
  ::close(held);
  held = ::open(path().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  pid = batchInChild(path(), pipe);
  EXPECT_EQ(answerOf(pid, pipe, record_file_io::kLockWait + std::chrono::seconds(30)),
            "another writer keeps its lock");
  ::close(held);
}

// What a failed import created and left empty goes; anything another writer has, or had
// meanwhile, stays.
TEST_F(BatchAppendTest, OnlyAnEmptyFileNoOneElseHoldsIsTakenAway) {
  EXPECT_TRUE(hasNoEntry(path().c_str()));
  ASSERT_EQ(::symlink(path("nowhere").c_str(), path("link").c_str()), 0);
  EXPECT_FALSE(hasNoEntry(path("link").c_str()));  // opening it would create its target

  writeFile(path(), "");
  EXPECT_FALSE(hasNoEntry(path().c_str()));
  removeIfEmpty(path().c_str());
  EXPECT_TRUE(hasNoEntry(path().c_str()));

  const std::string record = recordBytes("KEPT", "A");
  writeFile(path(), record);
  removeIfEmpty(path().c_str());
  EXPECT_EQ(readFile(path()), record);

  // Another writer's lock on the empty file: it stays, and no wait is made for the lock.
  writeFile(path(), "");
  const int held = ::open(path().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  removeIfEmpty(path().c_str());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(hasNoEntry(path().c_str()));
  ::close(held);

  // Neither a missing name nor a FIFO at it is waited on or taken away.
  removeIfEmpty(path("missing").c_str());
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  removeIfEmpty(path("fifo").c_str());
  EXPECT_FALSE(hasNoEntry(path("fifo").c_str()));
}

}  // namespace
