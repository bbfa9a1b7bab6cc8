// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The companion's delete of a large file, as a process of its own: killed at random moments it
// leaves the old file or the new one, byte for byte; and a store that opened the file while the
// delete held the lock lands in the new file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "storage/file/batch_append.h"
#include "storage/file/record_repair.h"
#include "tests/storage/record_files.h"
#include "writer_process.h"
#include "writer_records.h"

namespace {

using record_files::readFile;
using record_files::RecordFileTest;
using record_files::sameBytes;
using record_files::writeFile;
using writer_records::bytesOf;
using writer_records::kRecord;
using writer_records::recordFor;

using RewriteTest = RecordFileTest;

constexpr std::int32_t kLargeFile = 100000;  // about 11 MB: a delete takes a while

std::string largeFile() {
  std::string bytes;
  bytes.reserve(kLargeFile * kRecord);
  for (std::int32_t i = 0; i < kLargeFile; ++i) bytes += bytesOf(recordFor(0, i));
  return bytes;
}

// The companion with `args` as a process of its own, its output thrown away.
pid_t startCommand(const std::vector<const char*>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<const char*> argv = {VR_CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, VR_CLI, &actions, nullptr, const_cast<char**>(argv.data()), environ) !=
      0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// `video-records-cli delete FILE 1` as a process of its own, its output thrown away.
pid_t startDeleteOfTheFirst(const std::string& file) {
  return startCommand({"delete", file.c_str(), "1"});
}

TEST_F(RewriteTest, ADeleteKilledAtARandomMomentLeavesTheOldFileOrTheNewOne) {
  const long kills = countFromEnvironment("VR_STRESS_REWRITE_KILLS", 30);
  const unsigned seed = stressSeed();
  std::mt19937 random(seed);

  const std::string file = path(), backup = path("videos.dat~");
  const std::string old = largeFile(), changed = old.substr(kRecord);

  // One whole run sets the span the kills are spread over.
  writeFile(file, old);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(exitCodeOf(startDeleteOfTheFirst(file)), 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_TRUE(sameBytes(readFile(file), changed));

  long leftOld = 0, leftNew = 0, betweenRenames = 0, mostScratch = 0;
  for (long round = 0; round < kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    // New files each time, so that each round starts from the same two.
    std::filesystem::remove(file);
    std::filesystem::remove(backup);
    writeFile(file, old);
    writeFile(backup, "EARLIER");
    const pid_t pid = startDeleteOfTheFirst(file);
    ASSERT_GT(pid, 0);
    // Half the kills come in the last third, where the syncs and the renames are.
    const long span = whole.count() + whole.count() / 10, third = span / 3;
    pauseMicroseconds(round % 2 == 0 ? static_cast<long>(random() % (span + 1))
                                     : span - third + static_cast<long>(random() % (third + 1)));
    ::kill(pid, SIGKILL);
    const int code = exitCodeOf(pid);
    ASSERT_TRUE(code == 0 || code == 128 + SIGKILL) << code;

    const std::string now = readFile(file);
    ASSERT_TRUE(now == old || now == changed) << "a file of " << now.size() << " bytes";
    // The backup changes only once the change is made, to the old file; a kill between the
    // change and the backup's rename leaves the old file under its scratch name beside NAME~.
    const std::string kept = readFile(backup);
    if (now == old) {
      ++leftOld;
      ASSERT_EQ(kept, "EARLIER");
    } else {
      ++leftNew;
      if (kept != old) {
        ASSERT_EQ(kept, "EARLIER");
        ++betweenRenames;
        ASSERT_TRUE(oldFileBeside(dir_, "videos.dat~", old));
      }
    }
    mostScratch = std::max(mostScratch, scratchNamesBeside(dir_, "videos.dat"));
  }
  std::printf(
      "%ld kills over %.1f ms: %ld left the old file, %ld the new one (%ld of them before the "
      "backup's rename); at most %ld scratch names left\n",
      kills, whole.count() / 1000.0, leftOld, leftNew, betweenRenames, mostScratch);

  // A delete left to finish takes the file as it is and sweeps the scratch names the kills
  // left, but for the old files that only their scratch name holds.
  const std::string last = readFile(file);
  ASSERT_EQ(exitCodeOf(startDeleteOfTheFirst(file)), 0);
  EXPECT_TRUE(sameBytes(readFile(file), last.substr(kRecord)));
  EXPECT_TRUE(sameBytes(readFile(backup), last));
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename();
    if (!name.starts_with("videos.dat") || name.find(".tmp-") == std::string::npos) continue;
    EXPECT_TRUE(name.starts_with("videos.dat~.tmp-")) << name;
    EXPECT_TRUE(sameBytes(readFile(entry.path()), old)) << name;
  }
}

// Stores one record through `store` in a thread of its own.
using Store = std::function<bool(const std::string& file, const Selection& record)>;

bool storeThroughTheFileManager(const std::string& file, const Selection& record) {
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  try {
    files.openWrite();
    files.writeRecord(&record, kRecord, -1);
    files.closeWrite();
  } catch (...) {
    return false;
  }
  return true;
}

bool storeAsAnImport(const std::string& file, const Selection& record) {
  FileResult<BatchAppend> batch = BatchAppend::open(file.c_str(), kRecord);
  return batch && batch->add(&record) && batch->commit();
}

// How many descriptors of this process are open on the file `file` is.
int openHere(const struct stat& file) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat status;
    if (::stat(entry.path().c_str(), &status) == 0 && status.st_dev == file.st_dev &&
        status.st_ino == file.st_ino) {
      ++count;
    }
  }
  return count;
}

// Waits until `done` holds, checking often; false if it did not within a minute.
bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Writes `bytes` to `file`, runs `start` (a change of it as a process of its own) and stops that
// process, as `pid`, while it holds the file's lock and before its rename; where it renamed
// first it is let go and tried again. `before`: the file as it was written.
void stopWhileItHoldsTheLock(const std::string& file, const std::string& bytes,
                             const std::function<pid_t()>& start, pid_t& pid, struct stat& before) {
  for (int attempts = 0;; ++attempts) {
    ASSERT_LT(attempts, 20) << "the change was never stopped before its rename";
    writeFile(file, bytes);
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const int probe = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    pid = start();
    ASSERT_GT(pid, 0);
    const bool locked = waitUntil([&] {
      if (::flock(probe, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
      ::flock(probe, LOCK_UN);
      return ::waitpid(pid, nullptr, WNOHANG) != 0;  // ended: not locked, and no use waiting
    });
    ::close(probe);
    ASSERT_TRUE(locked);
    ::kill(pid, SIGSTOP);
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);
    struct stat now;
    if (WIFSTOPPED(status) && ::stat(file.c_str(), &now) == 0 && now.st_ino == before.st_ino) {
      return;
    }
    ::kill(pid, SIGCONT);
    exitCodeOf(pid);
  }
}

// The delete is stopped while it holds the lock and before it has renamed its new file into
// place; the store opens the old file then and waits on the lock. Once the delete goes on and
// ends, the store has the lock of a file that has no name any more.
TEST_F(RewriteTest, AStoreWaitingOnTheLockOfADeleteLandsInTheNewFile) {
  const std::string old = largeFile();
  const Selection record = recordFor(1, 1);
  struct Case {
    const char* what;
    Store store;
    bool keepsBackup;  // else NAME~ is the file before the delete
  } cases[] = {
      {"the entry window's store", storeThroughTheFileManager, false},
      {"an import", storeAsAnImport, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path(std::string("videos.dat"));
    std::filesystem::remove(path("videos.dat~"));
    pid_t pid = -1;
    struct stat before;
    ASSERT_NO_FATAL_FAILURE(stopWhileItHoldsTheLock(
        file, old, [&] { return startDeleteOfTheFirst(file); }, pid, before));

    std::atomic<bool> stored = false;
    std::thread store([&] { stored = c.store(file, record); });
    // The store has the old file open before the delete goes on.
    EXPECT_TRUE(waitUntil([&] { return openHere(before) > 0; }));
    ::kill(pid, SIGCONT);
    EXPECT_EQ(exitCodeOf(pid), 0);
    store.join();
    EXPECT_TRUE(stored);
    EXPECT_TRUE(sameBytes(readFile(file), old.substr(kRecord) + bytesOf(record)));
    // An import keeps the file it replaced, the delete's new one, as the backup in turn.
    EXPECT_TRUE(
        sameBytes(readFile(path("videos.dat~")), c.keepsBackup ? old.substr(kRecord) : old));
  }
}

// How many descriptors of this process are open for writing on the file `file` is.
int openForWritingHere(const struct stat& file) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat status;
    if (::stat(entry.path().c_str(), &status) != 0 || status.st_dev != file.st_dev ||
        status.st_ino != file.st_ino) {
      continue;
    }
    const std::string info = readFile("/proc/self/fdinfo/" + entry.path().filename().string());
    const std::size_t flags = info.find("flags:");
    if (flags != std::string::npos &&
        (std::stoi(info.substr(flags + 6), nullptr, 8) & O_ACCMODE) == O_RDWR) {
      ++count;
    }
  }
  return count;
}

// A repair that found damaged records, and waits on the lock while another repair mends them,
// finds nothing left to mend in the file it then has: it puts nothing in place, so that the
// backup stays the damaged file the other repair kept, not a copy of the mended one.
TEST_F(RewriteTest, ARepairThatFindsTheFileMendedUnderTheLockChangesNothing) {
  std::string damaged = largeFile();
  damaged[38] = 'X';  // the first title runs into its last two bytes
  std::string mended = damaged;
  mended[38] = '\0';
  const std::string file = path(), backup = path("videos.dat~");
  pid_t pid = -1;
  struct stat before;
  ASSERT_NO_FATAL_FAILURE(stopWhileItHoldsTheLock(
      file, damaged,
      [&] {
        return startCommand({"repair", file.c_str()});
      },
      pid, before));

  std::optional<FileResult<RepairDone>> outcome;
  std::thread repair([&] { outcome.emplace(repairRecordFile(file)); });
  // Past its first look, which found the damage: it has the file open to change it.
  EXPECT_TRUE(waitUntil([&] { return openForWritingHere(before) > 0; }));
  ::kill(pid, SIGCONT);
  EXPECT_EQ(exitCodeOf(pid), 0);
  struct stat mendedStatus;
  ASSERT_EQ(::stat(file.c_str(), &mendedStatus), 0);
  repair.join();

  ASSERT_TRUE(outcome && *outcome) << (*outcome).failure().text();
  EXPECT_TRUE((*outcome)->records.empty());
  EXPECT_TRUE((*outcome)->backup.empty());
  struct stat now;
  ASSERT_EQ(::stat(file.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, mendedStatus.st_ino);
  EXPECT_NE(now.st_ino, before.st_ino);
  EXPECT_TRUE(sameBytes(readFile(file), mended));
  EXPECT_TRUE(sameBytes(readFile(backup), damaged));
  EXPECT_EQ(scratchNamesBeside(dir_, "videos.dat"), 0);
}
}  // namespace

namespace {

// Undo in a race with the entry window's SUBMIT: whenever each undo comes, every video stored is
// in the file at the name, once, at the end; none is left only in the backup.
TEST_F(RewriteTest, UndosDuringStoresMoveNoStoredVideoOutOfTheCollection) {
  const long stores = countFromEnvironment("VR_STRESS_UNDO_STORES", 400);
  const std::string file = path();
  std::string first;
  for (std::int32_t i = 0; i < 50; ++i) first += bytesOf(recordFor(0, i));
  writeFile(file, first);
  ASSERT_EQ(exitCodeOf(startDeleteOfTheFirst(file)), 0);  // something to undo, and to redo

  std::atomic<bool> storing = true;
  std::vector<std::string> stored;
  std::thread writer([&] {
    for (std::int32_t i = 0; i < stores; ++i) {
      const Selection record = recordFor(1, i);
      if (storeThroughTheFileManager(file, record)) stored.push_back(bytesOf(record));
      // Paced, so that the undos come between stores, a few stores apart.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    storing = false;
  });
  long undos = 0, done = 0;  // every undo is done: none finds its note out of step
  while (storing) {
    const int code = exitCodeOf(startCommand({"undo", file.c_str()}));
    ++undos;
    if (code == 0) ++done;
    EXPECT_EQ(code, 0);
  }
  writer.join();
  std::printf("%ld undos (%ld done) during %zu stores\n", undos, done, stored.size());
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(stores));
  // The stored videos follow the 49 or 50 of the first file, in the order they were stored.
  const std::string now = readFile(file);
  ASSERT_EQ(now.size() % kRecord, 0u);
  const std::size_t head = now.size() / kRecord - stored.size();
  ASSERT_TRUE(head == 49 || head == 50) << head;
  std::string expected;
  for (const std::string& record : stored) expected += record;
  EXPECT_TRUE(sameBytes(now.substr(head * kRecord), expected));
}

}  // namespace
