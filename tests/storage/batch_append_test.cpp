// A batch of records lands whole or not at all: real faults, torn tails and the open rules.
#include "storage/batch_append.h"

#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "record_files.h"

namespace {

using namespace record_files;
using BatchAppendTest = RecordFileTest;

// What the batch threw, or "" when it was committed.
std::string errorOf(const std::string& name, int count) {
  try {
    BatchAppend batch(name.c_str(), kRecord);
    for (int i = 0; i < count; ++i) {
      const std::string record = recordBytes("T" + std::to_string(i), "O", 1, 2, 3, i);
      batch.add(record.data());
    }
    batch.commit();
  } catch (const BatchAppendError& e) {
    return e.what();
  }
  return "";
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

TEST_F(BatchAppendTest, AMissingFileIsCreatedWithTheUsualPermissions) {
  const mode_t mask = ::umask(022);
  EXPECT_EQ(appendAll(path(), 1), records(1));
  ::umask(mask);
  struct stat status;
  ASSERT_EQ(::stat(path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST_F(BatchAppendTest, ATornTailIsDroppedFirstAndStaysDroppedWhenTheBatchIsLost) {
  const std::string whole = recordBytes("A", "B");
  writeFile(path(), whole + "TORN");
  EXPECT_EQ(appendAll(path(), 2), whole + records(2));
  writeFile(path(), whole + "TORN");
  {
    BatchAppend batch(path().c_str(), kRecord);
    EXPECT_EQ(batch.sizeBefore(), 108);
    batch.add(whole.data());
  }  // never committed
  EXPECT_EQ(readFile(path()), whole);
}

// A file-size limit met part way through the batch, at a buffer's write or at its first byte:
// the file is back at its size before the batch. Run in a child, so that the limit stays there.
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
      ::_exit(error.rfind("writing: File too large", 0) == 0 ? 0 : 1);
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

TEST_F(BatchAppendTest, WaitsForAnotherWritersLock) {
  writeFile(path(), "");
  const int held = ::open(path().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    BatchAppend batch(path().c_str(), kRecord);  // blocks here until the lock is free
    ::_exit(::write(ready[1], "x", 1) == 1 ? 0 : 1);
  }
  ::close(ready[1]);
  // The child cannot have the lock while this process holds it: nothing comes yet.
  pollfd waiting{ready[0], POLLIN, 0};
  EXPECT_EQ(::poll(&waiting, 1, 200), 0);
  ::flock(held, LOCK_UN);
  char byte;
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(held);
  ::close(ready[0]);
}

}  // namespace
