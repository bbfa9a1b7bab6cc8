// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The companion's find, list, list --sort and import on 1,000,000 realistic videos (titles of 2 to
// 6 words, some beyond ASCII, some with quotes and commas, about one in seven longer than the
// record's 38 bytes), each against its baseline in the same run:
//   import       of a CSV of those rows, with its notes on standard error to a file, against the
//                single pass of single_pass.h (fields split, texts upper-cased and cut as the
//                entry rules cut them, one write and one sync) that must give the same bytes;
//   find         a text in the title or the owner, ignoring case and accents, against SQLite's
//                LIKE on the same rows (which ignores the case of ASCII letters only);
//   list         the table, against a formatter written here in C (the same widths, the C
//                library's for characters beyond ASCII) that must give the same bytes;
//   list --sort  by title, against SQLite's ORDER BY on the same rows, and its peak memory
//                against the record file's size;
//   import into  a file of 10,000,000 records (--large N changes it), against the same import into
//   a large file an empty file plus a copy of the large one (cp).
// Prints the best of three rounds of each and the ratios, and exits 1 when import takes more than
// 1.4 times the single pass, find or list --sort more than SQLite, list more than 2.5 times the C
// formatter, list --sort more than 2 times the file's size in memory, or the import into a large
// file more than an import into an empty one and a copy. --cli PATH measures another build of the
// companion against the same baselines; --only import measures the import alone (--rounds N
// rounds, 3 unless given), and prints the median of the rounds beside the best. Its files go to
// $VR_BENCH_DIR, else to a new folder under /var/tmp (about 1.5 GB with the large file).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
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

constexpr int kRows = 1'000'000;
constexpr int kRounds = 3;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A CSV field, quoted when it must be.
void appendField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void makeCsv(const std::string& name, int rows) {
  RealisticTexts texts(11);
  std::string csv = "title,owner,hours,minutes,seconds,year\n";
  for (int i = 0; i < rows; ++i) {
    appendField(csv, texts.title());
    csv += ',';
    appendField(csv, texts.owner());
    const int minutes = 70 + static_cast<int>(texts.random()() % 130);
    csv += "," + std::to_string(minutes / 60) + "," + std::to_string(minutes % 60) + "," +
           std::to_string(texts.random()() % 60) + "," +
           std::to_string(1920 + texts.random()() % 105) + "\n";
  }
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr || std::fwrite(csv.data(), 1, csv.size(), out) != csv.size()) std::exit(2);
  std::fclose(out);
}

// Columns a text takes, as the companion counts them: a byte each for printable ASCII, else the
// C library's width of each character.
std::size_t widthOf(const char* text, std::size_t size) {
  bool ascii = true;
  for (std::size_t i = 0; i < size; ++i) ascii &= text[i] >= 0x20 && text[i] < 0x7F;
  if (ascii) return size;
  std::size_t columns = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t at = 0; at < size;) {
    const unsigned char lead = bytes[at];
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + n > size) return size;  // not UTF-8: not in these files
    wchar_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (bytes[at + k] & 0x3F);
    const int w = ::wcwidth(c);
    columns += w > 0 ? static_cast<std::size_t>(w) : 0;
    at += n;
  }
  return columns;
}

std::size_t fieldSize(const char* field, std::size_t most) {
  const void* zero = std::memchr(field, 0, most);
  return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : most;
}

// The list's table in C: the widths in a first pass over the records, then the rows formatted
// by hand into a buffer written a megabyte at a time.
double formatter(const std::string& records, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const int in = ::open(records.c_str(), O_RDONLY);
  const auto size = static_cast<std::size_t>(::lseek(in, 0, SEEK_END));
  std::vector<Selection> all(size / sizeof(Selection));
  if (::pread(in, all.data(), all.size() * sizeof(Selection), 0) < 0) std::exit(2);
  ::close(in);
  const auto digits = [](char* at, long value) {
    char reversed[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long v =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      reversed[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    int used = 0;
    if (negative) at[used++] = '-';
    while (n > 0) at[used++] = reversed[--n];
    return used;
  };
  const auto lengthText = [&](char* at, const Duration& d) {
    int used = digits(at, d.getHours());
    for (const long part : {long{d.getMinutes()}, long{d.getSeconds()}}) {
      at[used++] = ':';
      if (part >= 0 && part < 10) at[used++] = '0';
      used += digits(at + used, part);
    }
    return used;
  };
  std::size_t widths[5] = {3, 5, 5, 6, 4};
  char scratch[64];
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Selection& r = all[i];
    widths[0] =
        std::max(widths[0], static_cast<std::size_t>(digits(scratch, static_cast<long>(i + 1))));
    widths[1] = std::max(widths[1], widthOf(r.getTitle(), fieldSize(r.getTitle(), 40)));
    widths[2] = std::max(widths[2], widthOf(r.getOwner(), fieldSize(r.getOwner(), 52)));
    widths[3] = std::max(widths[3], static_cast<std::size_t>(lengthText(scratch, r.getLength())));
    widths[4] = std::max(widths[4], static_cast<std::size_t>(digits(scratch, r.getYear())));
  }
  const int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buffer(1 << 20);
  std::size_t used = 0;
  const auto put = [&](const char* bytes, std::size_t n) {
    std::memcpy(buffer.data() + used, bytes, n);
    used += n;
  };
  const auto pad = [&](std::size_t n) {
    std::memset(buffer.data() + used, ' ', n);
    used += n;
  };
  const auto row = [&](const char* number, std::size_t numberSize, const char* title,
                       std::size_t titleSize, std::size_t titleWidth, const char* owner,
                       std::size_t ownerSize, std::size_t ownerWidth, const char* length,
                       std::size_t lengthSize, const char* year, std::size_t yearSize) {
    if (buffer.size() - used < 512) {
      if (::write(to, buffer.data(), used) != static_cast<ssize_t>(used)) std::exit(2);
      used = 0;
    }
    pad(widths[0] - numberSize);
    put(number, numberSize);
    pad(2);
    put(title, titleSize);
    pad(widths[1] + 2 - titleWidth);
    put(owner, ownerSize);
    pad(widths[2] + 2 - ownerWidth);
    pad(widths[3] - lengthSize);
    put(length, lengthSize);
    pad(2 + widths[4] - yearSize);
    put(year, yearSize);
    buffer[used++] = '\n';
  };
  row("No.", 3, "Title", 5, 5, "Owner", 5, 5, "Length", 6, "Year", 4);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Selection& r = all[i];
    char number[24], length[48], year[16];
    const auto numberSize = static_cast<std::size_t>(digits(number, static_cast<long>(i + 1)));
    const auto lengthSize = static_cast<std::size_t>(lengthText(length, r.getLength()));
    const auto yearSize = static_cast<std::size_t>(digits(year, r.getYear()));
    const std::size_t titleSize = fieldSize(r.getTitle(), 40),
                      ownerSize = fieldSize(r.getOwner(), 52);
    row(number, numberSize, r.getTitle(), titleSize, widthOf(r.getTitle(), titleSize), r.getOwner(),
        ownerSize, widthOf(r.getOwner(), ownerSize), length, lengthSize, year, yearSize);
  }
  if (::write(to, buffer.data(), used) != static_cast<ssize_t>(used)) std::exit(2);
  ::close(to);
  return secondsSince(start);
}

// The peak resident set of `argv` run to its end, in KiB, its output to /dev/null.
long peakKb(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) std::exit(2);
  return usage.ru_maxrss;
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t half = times.size() / 2;
  return times.size() % 2 == 1 ? times[half] : (times[half - 1] + times[half]) / 2;
}

bool report(const char* what, double ours, const char* other, double theirs, double goal) {
  const double ratio = ours / theirs;
  const bool holds = ratio <= goal;
  std::printf("%-22s %8.3f s   %-26s %8.3f s   %5.2f times (goal at most %.1f)%s\n", what, ours,
              other, theirs, ratio, goal, holds ? "" : "   MISSED");
  return holds;
}

}  // namespace

int main(int argc, char** argv) {
  long large = 10'000'000;
  std::string cli = VR_CLI;
  bool importOnly = false;
  int rounds = kRounds;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--large") large = std::stol(argv[i + 1]);
    if (std::string(argv[i]) == "--cli") cli = argv[i + 1];
    if (std::string(argv[i]) == "--only") importOnly = std::string(argv[i + 1]) == "import";
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::stoi(argv[i + 1]));
  }
  const std::string dir = benchFolder("vr-collection-bench");
  const std::string csv = dir + "/rows.csv", records = dir + "/records.dat",
                    stored = dir + "/stored.csv", db = dir + "/records.db";
  std::printf("making %d rows in %s\n", kRows, csv.c_str());
  makeCsv(csv, kRows);
  if (importOnly) {
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
      std::filesystem::remove(dir + "/ours.dat");
      ours.push_back(timed(
          {"sh", "-c", cli + " import " + csv + " " + dir + "/ours.dat 2>" + dir + "/notes.txt"},
          "/dev/null"));
      theirs.push_back(singlePass(csv, dir + "/single.dat"));
      mustMatch(dir + "/ours.dat", dir + "/single.dat", "the two imports");
    }
    std::printf("best of %d rounds, %d rows\n", rounds, kRows);
    const bool holds =
        report("import", *std::min_element(ours.begin(), ours.end()), "C single pass",
               *std::min_element(theirs.begin(), theirs.end()), 1.4);
    std::printf("median of %d rounds\n", rounds);
    report("import", median(ours), "C single pass", median(theirs), 1.4);
    doneWithBenchFolder(dir);
    return holds ? 0 : 1;
  }
  std::filesystem::remove(records);
  timed({"sh", "-c", cli + " import " + csv + " " + records + " 2>/dev/null"}, "/dev/null");
  timed({cli, "export", records}, stored);
  std::filesystem::remove(db);
  timed({"sqlite3", db, ".import --csv " + stored + " videos"});
  const double fileBytes = static_cast<double>(std::filesystem::file_size(records));

  double import = 1e9, single = 1e9, find = 1e9, like = 1e9, list = 1e9, formatted = 1e9,
         sorted = 1e9, orderBy = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    std::filesystem::remove(dir + "/ours.dat");
    import = std::min(
        import, timed({"sh", "-c",
                       cli + " import " + csv + " " + dir + "/ours.dat 2>" + dir + "/notes.txt"},
                      "/dev/null"));
    single = std::min(single, singlePass(csv, dir + "/single.dat"));
    mustMatch(dir + "/ours.dat", dir + "/single.dat", "the two imports");

    find = std::min(find, timed({cli, "find", records, "amelie"}, dir + "/found.txt"));
    like = std::min(like, timed({"sqlite3", db,
                                 "SELECT * FROM videos WHERE title LIKE '%amelie%' OR owner LIKE "
                                 "'%amelie%'"},
                                dir + "/liked.txt"));
    list = std::min(list, timed({cli, "list", records}, dir + "/listed.txt"));
    formatted = std::min(formatted, formatter(records, dir + "/formatted.txt"));
    mustMatch(dir + "/listed.txt", dir + "/formatted.txt", "the two tables");
    sorted = std::min(sorted, timed({cli, "list", "--sort", "title", records}, "/dev/null"));
    orderBy = std::min(orderBy,
                       timed({"sqlite3", db, "SELECT * FROM videos ORDER BY title"}, "/dev/null"));
  }
  const long sortPeak = peakKb({cli, "list", "--sort", "title", records});
  const auto lines = [](const std::string& name) {
    const std::string text = contents(name);
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
  };
  std::printf("find found %ld lines; the import said %ld lines of notes\n",
              lines(dir + "/found.txt"), lines(dir + "/notes.txt"));

  // The large file: the same few rows into it, and into an empty file, beside a copy of it.
  const std::string big = dir + "/large.dat", few = dir + "/few.csv";
  std::printf("making %ld records in %s\n", large, big.c_str());
  writeRealisticFile(big, large, 13);
  makeCsv(few, 1000);
  double intoLarge = 1e9, intoEmpty = 1e9, copy = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    timed({"cp", big, dir + "/into.dat"});
    const auto quietly = [&](const std::string& into) {
      return timed({"sh", "-c", cli + " import " + few + " " + into + " 2>/dev/null"}, "/dev/null");
    };
    intoLarge = std::min(intoLarge, quietly(dir + "/into.dat"));
    std::filesystem::remove(dir + "/empty.dat");
    intoEmpty = std::min(intoEmpty, quietly(dir + "/empty.dat"));
    copy = std::min(
        copy,
        timed({"sh", "-c", "cp " + big + " " + dir + "/copy.dat && sync -f " + dir + "/copy.dat"}));
    std::filesystem::remove(dir + "/copy.dat");
    std::filesystem::remove(dir + "/into.dat");
    std::filesystem::remove(dir + "/into.dat~");
  }

  std::printf("best of %d rounds, %d rows\n", kRounds, kRows);
  bool holds = report("import", import, "C single pass", single, 1.4);
  holds = report("find amelie", find, "sqlite3 LIKE", like, 1.0) && holds;
  holds = report("list", list, "C formatter", formatted, 2.5) && holds;
  holds = report("list --sort title", sorted, "sqlite3 ORDER BY title", orderBy, 1.0) && holds;
  const double memory = sortPeak * 1024.0 / fileBytes;
  const bool small = memory <= 2;
  std::printf("list --sort title peak memory %.1f MB, %.2f times the file (goal at most 2)%s\n",
              sortPeak / 1024.0, memory, small ? "" : "   MISSED");
  holds = small && holds;
  holds = report("import into large", intoLarge, "into empty + cp", intoEmpty + copy, 1.0) && holds;
  std::printf("  (into an empty file %.3f s, cp of the large file %.3f s)\n", intoEmpty, copy);
  doneWithBenchFolder(dir);
  return holds ? 0 : 1;
}
