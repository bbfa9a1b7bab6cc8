// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Files past what 32 bits count: sparse, so they take no disk space. Counts and offsets that
// do not fit are refused as failures, never returned cut short.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "record_files.h"
#include "storage/file_mgr.h"

namespace {

using namespace record_files;
using Mgr = FileMgr<Selection>;
using HugeFileTest = RecordFileTest;

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Makes `name` a file of `bytes` bytes, all of them a hole; false when the file system cannot.
bool makeSparse(const std::string& name, std::int64_t bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool sized = ::ftruncate(fd, bytes) == 0;
  return ::close(fd) == 0 && sized;
}

TEST_F(HugeFileTest, ACountPastThirtyTwoBitsIsRefusedAndThePassStillWorks) {
  struct Case {
    const char* what;
    std::int64_t bytes;
    const char* count;
  };
  const Case cases[] = {
      {"the largest count, with a torn tail", kMaxCount * 108 + 107, "none"},
      {"one record more", (kMaxCount + 1) * 108, "OpenReadError"},
      {"2^32 records, whose count cut to 32 bits is 0", (kMaxCount + 1) * 2 * 108, "OpenReadError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!makeSparse(path(), c.bytes)) GTEST_SKIP() << "no sparse file of " << c.bytes << " bytes";
    Mgr files;
    files.setFileName(path().c_str());
    std::int32_t count = -1;
    EXPECT_EQ(thrown([&] { count = files.recordCount(); }), c.count);
    if (std::string(c.count) == "none") {
      EXPECT_EQ(count, kMaxCount);
    }
    files.openRead();
    Selection record;
    EXPECT_EQ(files.readRecord(&record, 108), 0);
    EXPECT_EQ(bytesOf(record), std::string(108, '\0'));
  }
}

// Read in pieces of 1 MiB to reach 2 GiB quickly: every offset below 2^31 is returned as it is,
// the read at 2^31 fails without reading, and the pass ends there.
TEST_F(HugeFileTest, AReadAtAnOffsetPastThirtyTwoBitsFails) {
  constexpr std::int32_t kPiece = 1 << 20;
  constexpr std::int64_t kPastLast = kMaxCount + 1;
  if (!makeSparse(path(), kPastLast + 108)) GTEST_SKIP() << "no sparse file past 2 GiB";
  Mgr files;
  files.setFileName(path().c_str());
  files.openRead();
  std::vector<char> piece(kPiece);
  for (std::int64_t at = 0; at < kPastLast; at += kPiece) {
    const std::int32_t offset = files.readRecord(piece.data(), kPiece);
    if (offset != at) {
      ADD_FAILURE() << "read at " << at << " returned " << offset;
      break;
    }
  }
  piece[0] = 'x';
  EXPECT_EQ(thrown([&] { files.readRecord(piece.data(), 108); }), "FileReadError");
  EXPECT_EQ(piece[0], 'x') << "nothing is read";
  EXPECT_EQ(thrown([&] { files.readRecord(piece.data(), 108); }), "FileNotOpened");
}

}  // namespace
