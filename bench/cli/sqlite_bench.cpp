// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The companion's import and list against SQLite's command-line shell on the same 1,000,000
// rows, side by side in one run: `import` of the companion's CSV export against `sqlite3
// .import --csv` into a new database, and `list` against `sqlite3 -column` of the same table.
// A third measure is the least an import can cost: a reader of our own in this program that
// takes the same CSV in one pass (fields split, numbers converted, texts upper-cased, the
// records written with one sync) and nothing else, and must give the same bytes. Prints the best
// time of each and the ratios, and exits 1 when the companion is less than 3 times faster than
// SQLite at either, or its import takes more than 1.5 times the single pass. It also times
// libcsv's parse of the CSV alone, the measure that made the import read CSV by its own parser,
// and weighs the import's peak memory against the same import of a single row: what the million
// rows add must stay a few megabytes, not grow with them.
#include <csv.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/cli/bench_records.h"
#include "bench/cli/single_pass.h"
#include "storage/record/duration.h"
#include "storage/record/selection.h"

namespace {

using namespace bench_records;

constexpr int kRecords = 1'000'000;
constexpr int kRounds = 3;
constexpr double kSqliteRatio = 3;
constexpr double kSinglePassRatio = 1.5;
constexpr long kImportGrowthMostKb = 8 * 1024;

// libcsv's strict parse of the same CSV with callbacks that only count: what the library alone
// costs, which a reader built on it can only add to.
double libcsvAlone(const std::string& csv) {
  const auto start = std::chrono::steady_clock::now();
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) std::exit(2);
  std::size_t counts[2] = {};
  const auto field = [](void*, std::size_t, void* data) { ++static_cast<std::size_t*>(data)[0]; };
  const auto row = [](int, void* data) { ++static_cast<std::size_t*>(data)[1]; };
  const int in = ::open(csv.c_str(), O_RDONLY);
  std::unique_ptr<char[]> chunk(new char[1 << 16]);
  ssize_t got;
  while ((got = ::read(in, chunk.get(), 1 << 16)) > 0) {
    csv_parse(&parser, chunk.get(), static_cast<std::size_t>(got), field, row, counts);
  }
  csv_fini(&parser, field, row, counts);
  csv_free(&parser);
  ::close(in);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident set of `argv` run to its end, in KiB. Run by a copy of this program that
// does nothing else: a process started straight from here would count this one's memory too
// (the kernel keeps the largest of a process's images, and a spawned child begins as a view of
// its parent's).
long peakKb(std::vector<std::string> argv, const std::string& dir) {
  const std::string out = dir + "/peak.txt";
  argv.insert(argv.begin(), {"/proc/self/exe", "--peak-kb", out});
  timed(argv, "/dev/null");
  return std::stol(contents(out));
}

// With --peak-kb FILE ARGV...: runs ARGV, its output to /dev/null, and writes its peak resident
// set in KiB to FILE.
int reportPeak(int argc, char** argv) {
  std::vector<std::string> args(argv + 3, argv + argc);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) return 2;
  int status = 0;
  struct rusage usage = {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 2;
  std::fprintf(out, "%ld\n", usage.ru_maxrss);
  return std::fclose(out) == 0 ? 0 : 2;
}

bool report(const char* what, double ours, const char* other, double theirs, double goal,
            bool faster) {
  const double ratio = faster ? theirs / ours : ours / theirs;
  const bool holds = faster ? ratio >= goal : ratio <= goal;
  std::printf("%-7s companion %7.3f s   %-11s %7.3f s   %5.2f %s (goal %s %.1f)%s\n", what, ours,
              other, theirs, ratio, faster ? "times faster" : "times its time",
              faster ? "at least" : "at most", goal, holds ? "" : "   MISSED");
  return holds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--peak-kb") return reportPeak(argc, argv);
  const std::string dir = benchFolder("vr-sqlite-bench");
  const std::string records = dir + "/records.dat", csv = dir + "/records.csv";
  std::printf("making %d records in %s\n", kRecords, records.c_str());
  makeRecordFile(records, kRecords);
  timed({VR_CLI, "export", records}, csv);
  const std::string db = dir + "/records.db";
  std::filesystem::remove(db);
  timed({"sqlite3", db, ".import --csv " + csv + " videos"});

  // The companion's own memory: its libraries, its buffers, whatever the rows' number.
  const std::string oneRow = dir + "/one.csv";
  {
    const std::string all = contents(csv);
    std::size_t second = all.find('\n');
    second = all.find('\n', second + 1);
    std::FILE* out = std::fopen(oneRow.c_str(), "wb");
    if (out == nullptr || std::fwrite(all.data(), 1, second + 1, out) != second + 1) std::exit(2);
    std::fclose(out);
  }
  std::filesystem::remove(dir + "/one.dat");
  std::filesystem::remove(dir + "/all.dat");
  const long peakOne = peakKb({VR_CLI, "import", oneRow, dir + "/one.dat"}, dir);
  const long peakAll = peakKb({VR_CLI, "import", csv, dir + "/all.dat"}, dir);

  double importOurs = 1e9, importSqlite = 1e9, importSingle = 1e9, libcsv = 1e9, listOurs = 1e9,
         listSqlite = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(dir + "/ours.dat");
    importOurs =
        std::min(importOurs, timed({VR_CLI, "import", csv, dir + "/ours.dat"}, "/dev/null"));
    std::filesystem::remove(dir + "/round.db");
    importSqlite = std::min(
        importSqlite, timed({"sqlite3", dir + "/round.db", ".import --csv " + csv + " videos"}));
    importSingle = std::min(importSingle, singlePass(csv, dir + "/single.dat"));
    libcsv = std::min(libcsv, libcsvAlone(csv));
    mustMatch(dir + "/ours.dat", dir + "/single.dat", "the two imports");
    mustMatch(dir + "/ours.dat", records, "the import and the records exported");

    listOurs = std::min(listOurs, timed({VR_CLI, "list", records}, dir + "/ours.txt"));
    listSqlite = std::min(
        listSqlite, timed({"sqlite3", "-column", db, "SELECT * FROM videos"}, dir + "/sqlite.txt"));
  }
  std::printf("best of %d rounds, %d rows (%.1f MB of CSV)\n", kRounds, kRecords,
              std::filesystem::file_size(csv) / 1e6);
  bool holds = report("import", importOurs, "sqlite3", importSqlite, kSqliteRatio, true);
  holds =
      report("import", importOurs, "single pass", importSingle, kSinglePassRatio, false) && holds;
  // Why the import reads CSV by a parser of its own: the one library there is takes about half
  // a single pass's time before its callbacks have copied a field.
  std::printf(
      "libcsv's parse alone %7.3f s, %.2f times the single pass (the import may take %.1f)\n",
      libcsv, libcsv / importSingle, kSinglePassRatio);
  holds = report("list", listOurs, "sqlite3", listSqlite, kSqliteRatio, true) && holds;
  const bool small = peakAll - peakOne <= kImportGrowthMostKb;
  std::printf(
      "import  peak memory %6.1f MB, %6.1f MB for one row: %.1f MB more (goal at most %.1f)%s\n",
      peakAll / 1024.0, peakOne / 1024.0, (peakAll - peakOne) / 1024.0,
      kImportGrowthMostKb / 1024.0, small ? "" : "   MISSED");
  holds = small && holds;
  doneWithBenchFolder(dir);
  return holds ? 0 : 1;
}
