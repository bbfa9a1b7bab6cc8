// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A stand-in for one copy of the program storing videos, as the entry window does: open, write,
// close for every record. Run by the reliability tests as a separate process.
//
//   record_writer FILE WRITER FIRST COUNT
//
// Stores COUNT records of writer WRITER (without end when COUNT is 0), numbered from FIRST, or
// from the file's record count at start when FIRST is "next", so that a run after a crash carries
// on the sequence. After each record
// is stored, its index goes to standard output as four bytes, so that the caller knows which
// records were reported stored. Exits 0 when done, 1 on any storage failure.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/file_mgr.h"
#include "writer_records.h"

namespace {

bool acknowledge(std::int32_t index) {
  const char* bytes = reinterpret_cast<const char*>(&index);
  std::size_t done = 0;
  while (done < sizeof index) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes + done, sizeof index - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FILE WRITER FIRST|next COUNT\n", argv[0]);
    return 2;
  }
  const std::int32_t writer = std::atoi(argv[2]);
  const bool fromCount = std::strcmp(argv[3], "next") == 0;
  const long count = std::atol(argv[4]);
  FileMgr<Selection> files;
  try {
    files.setFileName(argv[1]);
    const std::int32_t first = fromCount ? files.recordCount() : std::atoi(argv[3]);
    for (std::int32_t index = first; count == 0 || index - first < count; ++index) {
      const Selection record = writer_records::recordFor(writer, index);
      files.openWrite();
      files.writeRecord(&record, sizeof record, -1);
      files.closeWrite();
      if (!acknowledge(index)) return 1;
    }
  } catch (...) {
    std::fprintf(stderr, "record_writer %d: a storage operation failed\n", writer);
    return 1;
  }
  return 0;
}
