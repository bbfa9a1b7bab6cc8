// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Where a benchmark keeps its files: $VR_BENCH_DIR, else a new folder under /var/tmp (a disk, not
// tmpfs, so that the syncs are real), which the benchmark removes again when it is done.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_folder {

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

}  // namespace bench_folder
