// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The companion against a short Python script doing the same conversions with struct and csv
// (records_script.py): exports 1,000,000 records to CSV and imports the CSV back into a new
// file, each program in turn, several rounds in one run. Both must give the same bytes. Prints
// the best time of each and the ratios, and exits 1 when the export is less than 10 times or the
// import less than 5 times faster than the script's. The files live in $VR_BENCH_DIR, else in a
// new folder under /var/tmp (a disk, so that the syncs are real).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/selection.h"

extern char** environ;

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kRounds = 5;
constexpr double kExportRatio = 10;
constexpr double kImportRatio = 5;

// Records as a collection holds them: short and long texts, some that CSV must quote, some
// beyond ASCII, lengths in and out of range.
void makeRecordFile(const std::string& name) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < kRecords; ++i) {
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
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
  }
}

// Runs `argv` with standard output to `outName` (or left alone when empty); the seconds it took.
double timed(std::vector<std::string> argv, const std::string& outName = "") {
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

std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void mustMatch(const std::string& ours, const std::string& script, const char* what) {
  if (contents(ours) != contents(script)) {
    std::fprintf(stderr, "the %s of the companion and of the script differ: %s, %s\n", what,
                 ours.c_str(), script.c_str());
    std::exit(2);
  }
}

bool report(const char* what, double ours, double script, double least) {
  const double ratio = script / ours;
  const bool holds = ratio >= least;
  std::printf("%-7s companion %7.3f s   script %7.3f s   %5.1f times faster (%s %.0f)\n", what,
              ours, script, ratio, holds ? "at least" : "BELOW", least);
  return holds;
}

}  // namespace

int main() {
  std::string dir;
  if (const char* chosen = std::getenv("VR_BENCH_DIR")) {
    dir = chosen;
  } else {
    char pattern[] = "/var/tmp/vr-cli-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 2;
    dir = pattern;
  }
  const std::string records = dir + "/records.dat";
  std::printf("making %d records in %s\n", kRecords, records.c_str());
  makeRecordFile(records);

  double exportOurs = 1e9, exportScript = 1e9, importOurs = 1e9, importScript = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    exportOurs = std::min(exportOurs, timed({VR_CLI, "export", records}, dir + "/ours.csv"));
    exportScript = std::min(exportScript,
                            timed({"python3", VR_SCRIPT, "export", records}, dir + "/script.csv"));
    mustMatch(dir + "/ours.csv", dir + "/script.csv", "CSV");

    std::filesystem::remove(dir + "/ours.dat");
    std::filesystem::remove(dir + "/script.dat");
    importOurs = std::min(
        importOurs, timed({VR_CLI, "import", dir + "/ours.csv", dir + "/ours.dat"}, "/dev/null"));
    importScript =
        std::min(importScript,
                 timed({"python3", VR_SCRIPT, "import", dir + "/ours.csv", dir + "/script.dat"}));
    mustMatch(dir + "/ours.dat", dir + "/script.dat", "imported records");
  }

  std::printf("best of %d rounds, %d records (%.1f MB of records, %.1f MB of CSV)\n", kRounds,
              kRecords, std::filesystem::file_size(records) / 1e6,
              std::filesystem::file_size(dir + "/ours.csv") / 1e6);
  const bool exportHolds = report("export", exportOurs, exportScript, kExportRatio);
  const bool importHolds = report("import", importOurs, importScript, kImportRatio);
  if (!std::getenv("VR_BENCH_DIR")) std::filesystem::remove_all(dir);
  return exportHolds && importHolds ? 0 : 1;
}
