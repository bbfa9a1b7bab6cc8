// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Two copies of the program storing into one file at once, each record opened, written and
// closed on its own: every record lands whole, exactly once, in its writer's order.
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/storage/record_files.h"
#include "writer_process.h"
#include "writer_records.h"

namespace {

using record_files::readFile;
using record_files::RecordFileTest;
using writer_records::kRecord;
using writer_records::originOf;

using TwoWritersTest = RecordFileTest;

TEST_F(TwoWritersTest, EveryRecordOfBothWritersLandsWholeAndOnce) {
  // Each record is synced to the disk, so the full count takes minutes; CI runs a share of it.
  const long each = countFromEnvironment("VR_STRESS_RECORDS", 2000);
  const std::string file = path();
  record_files::writeFile(file, "");

  const auto start = std::chrono::steady_clock::now();
  {
    WriterProcess first(file, 0, "0", each);
    WriterProcess second(file, 1, "0", each);
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("two writers stored %ld records each in %.2f s\n", each, took.count());
  RecordProperty("records_per_writer", std::to_string(each));
  RecordProperty("seconds", std::to_string(took.count()));

  const std::string bytes = readFile(file);
  ASSERT_EQ(bytes.size(), 2 * static_cast<std::size_t>(each) * kRecord);
  long next[2] = {0, 0};
  for (std::size_t at = 0; at < bytes.size(); at += kRecord) {
    const auto origin = originOf(std::string_view(bytes).substr(at, kRecord));
    ASSERT_TRUE(origin && origin->writer >= 0 && origin->writer <= 1)
        << "no writer's record at byte " << at;
    ASSERT_EQ(origin->index, next[origin->writer])
        << "writer " << origin->writer << ", byte " << at;
    ++next[origin->writer];
  }
  EXPECT_EQ(next[0], each);
  EXPECT_EQ(next[1], each);

  // The file reads back through the file manager as it lies on the disk.
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  EXPECT_EQ(files.recordCount(), 2 * each);
  record_files::expectPass(files, bytes);
}

}  // namespace
