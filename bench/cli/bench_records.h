// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// What the companion's benchmarks share: a collection of records made up alike for each, and
// a program run and timed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "storage/record/selection.h"

extern char** environ;

namespace bench_records {

using namespace bench_files;

// Records as a collection holds them: short and long texts, some that CSV must quote, some
// beyond ASCII, lengths in and out of range.
inline void makeRecordFile(const std::string& name, int count) {
  writeRecordFile(name, count, [](long n) {
    const int i = static_cast<int>(n);
    std::string title = "VIDEO NUMBER " + std::to_string(i);
    if (i % 7 == 0) title = "THE \"BEST\", PART " + std::to_string(i);
    if (i % 11 == 0)
      title =
          "M\xC3\x84"
          "DCHEN IM SCHNEE " +
          std::to_string(i);
    if (i % 13 == 0) title = std::string(30, 'L') + std::to_string(i);
    std::string owner = i % 3 == 0 ? "ANNA" : "THE FAMILY COLLECTION OF " + std::to_string(i % 97);
    Selection record;
    record.set(title.data(), owner.data(), Duration(i % 30, i % 60, (i * 7) % 61), 1900 + i % 125);
    return record;
  });
}

// Runs `argv` with standard output to `outName` (or left alone when empty); the seconds it took.
inline double timed(std::vector<std::string> argv, const std::string& outName = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outName.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed\n", args[0], args[1]);
    std::exit(2);
  }
  return took.count();
}

inline std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Two runs' files must hold the same bytes; exits 2 when they do not.
inline void mustMatch(const std::string& a, const std::string& b, const char* what) {
  if (contents(a) != contents(b)) {
    std::fprintf(stderr, "%s: %s and %s differ\n", what, a.c_str(), b.c_str());
    std::exit(2);
  }
}

}  // namespace bench_records
