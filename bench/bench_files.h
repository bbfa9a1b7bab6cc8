// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The files of a benchmark: where it keeps them ($VR_BENCH_DIR, else a new folder under /var/tmp,
// a disk, not tmpfs, so that the syncs are real, removed again when it is done) and how it writes
// the record files it measures on.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/selection.h"

namespace bench_files {

// The folder; exits 2 when none can be made.
inline std::string benchFolder(const char* name) {
  if (const char* chosen = std::getenv("VR_BENCH_DIR")) return chosen;
  std::string pattern = std::string("/var/tmp/") + name + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::exit(2);
  return pattern;
}

// Removes the folder unless it was chosen by $VR_BENCH_DIR.
inline void doneWithBenchFolder(const std::string& folder) {
  if (!std::getenv("VR_BENCH_DIR")) std::filesystem::remove_all(folder);
}

// A new record file of `count` records, the i-th being recordAt(i), asked for in order from the
// first; written a thousand records at a time, so that a large file needs little memory. Exits 2
// when the file cannot be written.
template <typename RecordAt>
void writeRecordFile(const std::string& path, long count, RecordAt recordAt) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool written = fd >= 0;
  std::vector<Selection> chunk;
  chunk.reserve(1000);
  for (long i = 0; written && i < count;) {
    chunk.clear();
    for (; i < count && chunk.size() < 1000; ++i) chunk.push_back(recordAt(i));
    const std::size_t bytes = chunk.size() * sizeof(Selection);
    written = ::write(fd, chunk.data(), bytes) == static_cast<ssize_t>(bytes);
  }
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

}  // namespace bench_files
