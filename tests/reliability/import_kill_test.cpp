// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A large import killed with SIGKILL: while it stages its rows the file is untouched and other
// writers store on; killed at a random moment of its whole run, it leaves the old file or the
// new one, byte for byte, for every reader, and the next SUBMIT or import adds to that.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "storage/file/batch_append.h"
#include "storage/file/record_file_io.h"
#include "tests/storage/record_files.h"
#include "writer_process.h"
#include "writer_records.h"

namespace {

using record_files::readFile;
using record_files::RecordFileTest;
using record_files::sameBytes;
using writer_records::bytesOf;
using writer_records::kRecord;
using writer_records::recordFor;

using ImportKillTest = RecordFileTest;

constexpr std::int32_t kBefore = 50'000;       // 5 MB, copied by every commit
constexpr std::int32_t kImportRows = 200'000;  // 21 MB: many buffers

// An import of writer 1's records in a forked child. With `stall`, it says 'r' once it has
// staged some buffers and waits to be killed; else it runs to its end.
pid_t startImport(const std::string& file, std::int32_t rows, int say = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  try {
    FileResult<BatchAppend> batch = BatchAppend::open(file.c_str(), kRecord);
    if (!batch) ::_exit(1);
    for (std::int32_t i = 0; i < rows; ++i) {
      const Selection record = recordFor(1, i);
      if (!batch->add(&record)) ::_exit(1);
    }
    if (say >= 0) {
      if (::write(say, "r", 1) != 1) ::_exit(1);
      ::pause();
    }
    if (!batch->commit()) ::_exit(1);
  } catch (...) {
    ::_exit(1);
  }
  ::_exit(0);
}

std::string recordsOf(std::int32_t writer, std::int32_t count) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * kRecord);
  for (std::int32_t i = 0; i < count; ++i) bytes += bytesOf(recordFor(writer, i));
  return bytes;
}

void submit(const std::string& file, const Selection& record) {
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  files.openWrite();
  files.writeRecord(&record, sizeof record, -1);
  files.closeWrite();
}

std::int32_t countOf(const std::string& file) {
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  return files.recordCount();
}

// While the import stages its rows it holds no lock and has changed nothing: readers see the
// file as it was, a SUBMIT stores at once, and a kill then leaves nothing behind.
TEST_F(ImportKillTest, AnImportStillStagingChangesNothingAndBlocksNoOne) {
  const std::string file = path(), before = recordsOf(0, 1000);
  record_files::writeFile(file, before);
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t pid = startImport(file, 3 * 8192 + 100, said[1]);
  ::close(said[1]);
  char c = 0;
  ASSERT_EQ(::read(said[0], &c, 1), 1);
  ::close(said[0]);
  EXPECT_TRUE(sameBytes(readFile(file), before));
  EXPECT_EQ(countOf(file), 1000);
  const auto start = std::chrono::steady_clock::now();
  submit(file, recordFor(2, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, record_file_io::kLockWait);
  ::kill(pid, SIGKILL);
  EXPECT_EQ(exitCodeOf(pid), 128 + SIGKILL);
  EXPECT_TRUE(sameBytes(readFile(file), before + bytesOf(recordFor(2, 0))));
  EXPECT_EQ(scratchNamesBeside(dir_, "videos.dat"), 0);
}

TEST_F(ImportKillTest, AnImportKilledAtARandomMomentLeavesTheOldFileOrTheNewOne) {
  const long kills = countFromEnvironment("VR_STRESS_IMPORT_KILLS", 24);
  const unsigned seed = stressSeed();
  std::mt19937 random(seed);

  const std::string file = path(), backup = path("videos.dat~");
  const std::string before = recordsOf(0, kBefore);
  const std::string after = before + recordsOf(1, kImportRows);

  // One whole run sets the span the kills are spread over.
  record_files::writeFile(file, before);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(exitCodeOf(startImport(file, kImportRows)), 0);
  const long whole = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
  ASSERT_TRUE(sameBytes(readFile(file), after));
  ASSERT_TRUE(sameBytes(readFile(backup), before));

  long leftOld = 0, leftNew = 0, mostLeft = 0;
  for (long round = 0; round < kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    record_files::writeFile(file, before);
    const pid_t pid = startImport(file, kImportRows);
    ASSERT_GT(pid, 0);
    // Half the kills come in the last half, where the commit copies, syncs and renames.
    const long span = whole + whole / 10;
    pauseMicroseconds(round % 2 == 0 ? static_cast<long>(random() % (span + 1))
                                     : span / 2 + static_cast<long>(random() % (span / 2 + 1)));
    ::kill(pid, SIGKILL);
    const int code = exitCodeOf(pid);
    ASSERT_TRUE(code == 0 || code == 128 + SIGKILL) << code;

    const std::string now = readFile(file);
    ASSERT_TRUE(now == before || now == after) << "a file of " << now.size() << " bytes";
    const bool old = now == before;
    (old ? leftOld : leftNew)++;
    // Once the new file is in place, the old one is the backup, or, killed before the backup's
    // rename, waits under its scratch name beside it.
    if (!old && readFile(backup) != before) {
      ASSERT_FALSE(record_files::exists(backup));
      ASSERT_TRUE(oldFileBeside(dir_, "videos.dat~", before));
    }
    const auto records = static_cast<std::int32_t>(now.size() / kRecord);
    EXPECT_EQ(countOf(file), records);
    mostLeft = std::max(mostLeft, scratchNamesBeside(dir_, "videos.dat"));

    // The next writer adds to what is there: a SUBMIT, or every other round an import.
    if (round % 2 == 0) {
      submit(file, recordFor(2, 0));
      EXPECT_TRUE(sameBytes(readFile(file), now + bytesOf(recordFor(2, 0))));
    } else {
      ASSERT_EQ(exitCodeOf(startImport(file, 2)), 0);
      EXPECT_TRUE(sameBytes(readFile(file), now + recordsOf(1, 2)));
    }
    EXPECT_EQ(countOf(file), records + (round % 2 == 0 ? 1 : 2));
  }
  std::printf(
      "%ld kills over %.1f ms: %ld left the old file, %ld the new one; at most %ld "
      "names left beside it\n",
      kills, whole / 1000.0, leftOld, leftNew, mostLeft);
}

}  // namespace
