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

#include "bench/cli/bench_records.h"

namespace {

using namespace bench_records;

constexpr int kRecords = 1'000'000;
constexpr int kRounds = 5;
constexpr double kExportRatio = 10;
constexpr double kImportRatio = 5;

bool report(const char* what, double ours, double script, double least) {
  const double ratio = script / ours;
  const bool holds = ratio >= least;
  std::printf("%-7s companion %7.3f s   script %7.3f s   %5.1f times faster (%s %.0f)\n", what,
              ours, script, ratio, holds ? "at least" : "BELOW", least);
  return holds;
}

}  // namespace

int main() {
  const std::string dir = benchFolder("vr-cli-bench");
  const std::string records = dir + "/records.dat";
  std::printf("making %d records in %s\n", kRecords, records.c_str());
  makeRecordFile(records, kRecords);

  double exportOurs = 1e9, exportScript = 1e9, importOurs = 1e9, importScript = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    exportOurs = std::min(exportOurs, timed({VR_CLI, "export", records}, dir + "/ours.csv"));
    exportScript = std::min(exportScript,
                            timed({"python3", VR_SCRIPT, "export", records}, dir + "/script.csv"));
    mustMatch(dir + "/ours.csv", dir + "/script.csv", "the CSV of the companion and of the script");

    std::filesystem::remove(dir + "/ours.dat");
    std::filesystem::remove(dir + "/script.dat");
    importOurs = std::min(
        importOurs, timed({VR_CLI, "import", dir + "/ours.csv", dir + "/ours.dat"}, "/dev/null"));
    importScript =
        std::min(importScript,
                 timed({"python3", VR_SCRIPT, "import", dir + "/ours.csv", dir + "/script.dat"}));
    mustMatch(dir + "/ours.dat", dir + "/script.dat",
              "the imported records of the companion and of the script");
  }

  std::printf("best of %d rounds, %d records (%.1f MB of records, %.1f MB of CSV)\n", kRounds,
              kRecords, std::filesystem::file_size(records) / 1e6,
              std::filesystem::file_size(dir + "/ours.csv") / 1e6);
  const bool exportHolds = report("export", exportOurs, exportScript, kExportRatio);
  const bool importHolds = report("import", importOurs, importScript, kImportRatio);
  doneWithBenchFolder(dir);
  return exportHolds && importHolds ? 0 : 1;
}
