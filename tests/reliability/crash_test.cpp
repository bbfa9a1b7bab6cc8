// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A copy of the program killed at random moments while it stores records, many times over: the
// file keeps every record reported stored, shows only whole records, and the next run counts,
// reads and appends to it as if nothing had happened.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "tests/storage/record_files.h"
#include "writer_process.h"
#include "writer_records.h"

namespace {

using record_files::readFile;
using record_files::RecordFileTest;
using writer_records::bytesOf;
using writer_records::kRecord;
using writer_records::recordFor;

using CrashTest = RecordFileTest;

void appendRaw(const std::string& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app).write(bytes.data(), bytes.size());
}

TEST_F(CrashTest, AWriterKilledWhileStoringLeavesOnlyWholeRecords) {
  const long kills = countFromEnvironment("VR_STRESS_KILLS", 300);
  const unsigned seed = stressSeed();
  std::mt19937 random(seed);

  const std::string file = path();
  record_files::writeFile(file, "");
  std::int32_t stored = 0;  // records in the file, all in sequence from 0
  std::string tail;         // bytes after them
  long seededTails = 0, tornByKill = 0, unreported = 0;

  const auto start = std::chrono::steady_clock::now();
  for (long round = 0; round < kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    // Now and then a torn tail from an earlier crash is there before the run starts.
    if (tail.empty() && random() % 4 == 0) {
      tail = bytesOf(recordFor(7, 7)).substr(0, 1 + random() % (kRecord - 1));
      appendRaw(file, tail);
      ++seededTails;
    }

    std::int32_t reported = -1;
    {
      WriterProcess writer(file, 0, "next", 0);
      // Kill after a random number of stored records (none: in the start-up or the first
      // write, which drops the tail), a random moment into the next one.
      const std::uint32_t waitFor = random() % 6;
      for (std::uint32_t i = 0; i < waitFor && writer.nextAck(reported); ++i) {
      }
      pauseMicroseconds(random() % 1500);
      writer.kill();
      EXPECT_EQ(writer.wait(), 128 + SIGKILL);
      std::int32_t index;
      while (writer.nextAck(index)) reported = index;
    }

    const std::string bytes = readFile(file);
    const std::size_t whole = bytes.size() / kRecord;
    // Every record reported stored is there, and at most the one being stored when the kill
    // came besides.
    ASSERT_GE(static_cast<std::int64_t>(whole), static_cast<std::int64_t>(reported) + 1);
    ASSERT_LE(whole, static_cast<std::size_t>(std::max(reported + 2, stored + 1)));
    for (std::size_t k = 0; k < whole; ++k) {
      ASSERT_EQ(bytes.substr(k * kRecord, kRecord), bytesOf(recordFor(0, k))) << "record " << k;
    }
    if (static_cast<std::int64_t>(whole) > reported + 1) ++unreported;
    // Bytes after the last record are the tail the writer had no time to drop, or the first
    // bytes of the record it was writing, if the kill cut the write itself short.
    const std::string rest = bytes.substr(whole * kRecord);
    if (!rest.empty() && rest != tail) {
      ASSERT_EQ(rest, bytesOf(recordFor(0, whole)).substr(0, rest.size()));
      ++tornByKill;
    }
    stored = static_cast<std::int32_t>(whole);
    tail = rest;

    // The next run sees exactly the whole records.
    FileMgr<Selection> files;
    files.setFileName(file.c_str());
    ASSERT_EQ(files.recordCount(), stored);
    if (round % 10 == 0) record_files::expectPass(files, bytes);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf(
      "%ld kills in %.2f s: %d records stored, %ld seeded torn tails, %ld writes cut short by a "
      "kill, %ld records written but killed before being reported\n",
      kills, took.count(), stored, seededTails, tornByKill, unreported);
  RecordProperty("seconds", std::to_string(took.count()));

  // And a run that is left to finish appends on a record boundary and reads back in order.
  {
    WriterProcess writer(file, 0, "next", 3);
    EXPECT_EQ(writer.wait(), 0);
  }
  std::string expected;
  for (std::int32_t k = 0; k < stored + 3; ++k) expected += bytesOf(recordFor(0, k));
  EXPECT_EQ(readFile(file), expected);
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  EXPECT_EQ(files.recordCount(), stored + 3);
  record_files::expectPass(files, expected);
}

}  // namespace
