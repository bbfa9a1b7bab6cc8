// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The file manager against the same work done with raw POSIX calls, in one run:
//   storing one record      at most 1.5 times open(O_APPEND) + write + fdatasync + close
//   counting records        the same cost on 10 and on 1,000,000 records, within 20 %
//   reading 100,000 records at most 2 times read(2) of 108 bytes at a time
//   recognising 64 records, 31 damaged, at most 2 times recognising 64 whole ones
// Prints the three ratios after the table and exits 1 when one is out of bounds. The files live
// in $VR_BENCH_DIR, else in a new folder under /var/tmp (a disk, so that syncs are real).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "storage/file/record_file_recognition.h"
#include "storage/file_mgr.h"
#include "storage/record/selection.h"

namespace {

std::string benchDir;

std::string fileIn(const std::string& name) {
  return benchDir + "/" + name;
}

Selection sampleRecord() {
  Selection record;
  char title[] = "the general";
  char owner[] = "buster keaton";
  record.set(title, owner, Duration(1, 7, 0), 1926);
  return record;
}

// A file of `records` records; sparse when `sparse`, since counting must not read them.
std::string makeFile(const std::string& name, long records, bool sparse) {
  const std::string path = fileIn(name);
  if (sparse) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (::ftruncate(fd, records * 108) != 0) std::abort();
    ::close(fd);
  } else {
    const Selection record = sampleRecord();
    bench_files::writeRecordFile(path, records, [&record](long) { return record; });
  }
  return path;
}

void StoreRecord(benchmark::State& state) {
  const std::string path = makeFile("store-mgr.dat", 0, true);
  FileMgr<Selection> files;
  files.setFileName(path.c_str());
  const Selection record = sampleRecord();
  for (auto _ : state) {
    files.openWrite();
    files.writeRecord(&record, 108, -1);
    files.closeWrite();
  }
}

void StoreRaw(benchmark::State& state) {
  const std::string path = makeFile("store-raw.dat", 0, true);
  const Selection record = sampleRecord();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (::write(fd, &record, sizeof record) != sizeof record || ::fdatasync(fd) != 0) {
      state.SkipWithError("raw write failed");
    }
    ::close(fd);
  }
}

void Count(benchmark::State& state) {
  const long records = state.range(0);
  const std::string path = makeFile("count-" + std::to_string(records) + ".dat", records, true);
  FileMgr<Selection> files;
  files.setFileName(path.c_str());
  for (auto _ : state) {
    if (files.recordCount() != records) state.SkipWithError("wrong count");
  }
}

constexpr long kReadRecords = 100'000;

void ReadRecords(benchmark::State& state) {
  const std::string path = makeFile("read.dat", kReadRecords, false);
  FileMgr<Selection> files;
  files.setFileName(path.c_str());
  for (auto _ : state) {
    files.openRead();
    Selection record;
    long read = 0;
    try {
      for (;; ++read) files.readRecord(&record, 108);
    } catch (const EndOfFile&) {
    }
    if (read != kReadRecords) state.SkipWithError("wrong number of records");
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations() * kReadRecords);
}

void ReadRaw(benchmark::State& state) {
  const std::string path = makeFile("read.dat", kReadRecords, false);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    Selection record;
    long read = 0;
    while (::read(fd, &record, sizeof record) == sizeof record) ++read;
    ::close(fd);
    if (read != kReadRecords) state.SkipWithError("wrong number of records");
    benchmark::DoNotOptimize(record);
  }
  state.SetItemsProcessed(state.iterations() * kReadRecords);
}

// The recognition of 64 records, each looked at: whole (Arg 0), or 31 of them, as many as a
// collection may hold, with a title running into its block's last two bytes (Arg 1), which the
// recognition asks whether a repair mends.
void Recognise(benchmark::State& state) {
  std::string bytes;
  for (int i = 0; i < 64; ++i) {
    const Selection record = sampleRecord();
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    if (state.range(0) == 1 && i % 2 == 0 && i < 62) bytes[bytes.size() - sizeof record + 39] = 'X';
  }
  for (auto _ : state) {
    const auto reason = notRecordFileReason(std::string_view(bytes));
    if (reason) state.SkipWithError(reason->c_str());
    benchmark::DoNotOptimize(reason);
  }
}

BENCHMARK(StoreRecord)->UseRealTime();
BENCHMARK(StoreRaw)->UseRealTime();
BENCHMARK(Count)->Arg(10)->Arg(1'000'000)->UseRealTime();
BENCHMARK(ReadRecords)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRaw)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Recognise)->Arg(0)->Arg(1)->UseRealTime();

// Keeps the mean real time of each benchmark (over its repetitions), for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double nanos = run.GetAdjustedRealTime() * unitToNanos(run.time_unit);
      const std::string name = run.run_name.function_name + argsOf(run);
      if (run.run_type == Run::RT_Iteration) {
        auto& [sum, count] = iterations_[name];
        sum += nanos;
        ++count;
      } else if (run.aggregate_name == "mean") {
        means_[name] = nanos;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  double nanos(const std::string& name) const {
    if (const auto mean = means_.find(name); mean != means_.end()) return mean->second;
    const auto found = iterations_.find(name);
    return found == iterations_.end() ? 0 : found->second.first / found->second.second;
  }

 private:
  static std::string argsOf(const Run& run) {
    return run.run_name.args.empty() ? "" : "/" + run.run_name.args;
  }
  static double unitToNanos(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1;
    }
  }

  std::map<std::string, std::pair<double, int>> iterations_;
  std::map<std::string, double> means_;
};

// Prints one comparison and says whether it holds.
bool compare(const char* what, double measured, double baseline, double lowest, double highest) {
  if (measured <= 0 || baseline <= 0) {
    std::printf("%-46s not measured\n", what);
    return true;  // left out by a filter
  }
  const double ratio = measured / baseline;
  const bool holds = ratio >= lowest && ratio <= highest;
  std::printf("%-46s %10.0f ns / %10.0f ns = %5.2f  (%s %.2f..%.2f)\n", what, measured, baseline,
              ratio, holds ? "within" : "OUTSIDE", lowest, highest);
  return holds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchDir = bench_files::benchFolder("vr-bench");

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n");
  bool holds = compare("store one record / raw open+write+sync+close",
                       reporter.nanos("StoreRecord"), reporter.nanos("StoreRaw"), 0, 1.5);
  holds &= compare("count 1,000,000 records / count 10 records", reporter.nanos("Count/1000000"),
                   reporter.nanos("Count/10"), 1 / 1.2, 1.2);
  holds &= compare("read 100,000 records / raw 108-byte reads", reporter.nanos("ReadRecords"),
                   reporter.nanos("ReadRaw"), 0, 2);
  holds &= compare("recognise 31 damaged of 64 / 64 whole", reporter.nanos("Recognise/1"),
                   reporter.nanos("Recognise/0"), 0, 2);
  bench_files::doneWithBenchFolder(benchDir);
  return holds ? 0 : 1;
}
