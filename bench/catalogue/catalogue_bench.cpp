// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The catalogue on a file of 100,000 records (or as many as the first argument says), against
// baselines in the same run:
//   opening      the window reading the file and showing it, against read(2) of the file's bytes
//                and against filling a QStandardItemModel (an item per cell) from them;
//   memory       the heap the open window holds, against the file's size and the item model's;
//   sorting      by title (case and accents folded), against a QSortFilterProxyModel over the
//                item model sorting by its texts;
//   searching    "amelie" into the search box letter by letter, against the proxy's fixed-string
//                filter on the same keys (which folds case only);
//   statistics   a sort by title with the statistics window shown, against the same sort with it
//                hidden and one count of the statistics: a sort shows the same videos, so their
//                numbers are not counted again.
// Then the same window on 10,000 and on 1,000,000 videos of realistic titles (bench_files.h), to
// show that a large collection answers as a small one does:
//   a key       the slowest key of "amelie" typed into the search box;
//   a sort      the slowest column's sort, once its keys are made (the first click on a column
//               makes them, and is shown apart), both orders taken in turn;
//   reversed    the second click on the title column (the other order), against the second click
//               on the number column, which only turns the order round;
//   memory      the heap the open window holds, against the file's size.
// Prints a table and the ratios, and exits 1 when the window takes a second or more to open or
// to answer a key, holds more than 2 times the file's size, or sorts or searches more than 2 times
// slower than the proxy, or a sort with the statistics shown costs half a count of them more than
// one without; or when at 1,000,000 videos a key costs more than 10 times what it costs
// at 10,000, a sort more than 25 times, the reversed order more than 2 times the turned one, or
// the heap more than 2 times the file. The files live in $VR_BENCH_DIR, else in a new folder
// under /var/tmp.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "catalogue/catalogue_window.h"
#include "catalogue/statistics_window.h"
#include "storage/record/selection.h"
#include "storage/rules/display_text.h"
#include "storage/rules/record_text.h"

namespace {

int kRecords = 100000;  // the first argument, if given
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double best(const std::function<void()>& work) {
  double fastest = 1e9;
  for (int i = 0; i < kRounds; ++i) fastest = std::min(fastest, secondsOf(work));
  return fastest;
}

std::size_t heapInUse() {
  // Large blocks (a vector of a million records) are mapped apart from the heap's arena.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Titles of one to three words, some with accents, as a collection's are.
void makeFile(const std::string& path) {
  const char* const words[] = {"AMéLIE",     "ALIEN",   "BRAZIL",     "CASABLANCA", "DUNE",
                               "ERASERHEAD", "FARGO",   "GATTACA",    "HEAT",       "IKIRU",
                               "JAWS",       "LéON",    "METROPOLIS", "NIGHT",      "PERSONA",
                               "RAN",        "SOLARIS", "STALKER",    "VERTIGO",    "ZOë"};
  const char* const owners[] = {"ANNA", "BOB", "CHLOé", "DMITRI", "éMILE", "FARAH"};
  std::mt19937 random(7);
  bench_files::writeRecordFile(path, kRecords, [&](long) {
    std::string title = words[random() % 20];
    for (unsigned extra = random() % 3; extra > 0; --extra)
      title += std::string(" ") + words[random() % 20];
    std::string owner = owners[random() % 6];
    Selection record;
    const int minutes = 70 + static_cast<int>(random() % 130);
    record.set(title.data(), owner.data(), Duration(minutes / 60, minutes % 60, 0),
               1920 + static_cast<int>(random() % 105));
    return record;
  });
}

std::string readRaw(const std::string& path) {
  std::string bytes(static_cast<std::size_t>(kRecords) * sizeof(Selection), '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bytes;
}

// The item model a catalogue without a model of its own would fill: five texts a record.
std::unique_ptr<QStandardItemModel> itemModelOf(const std::string& bytes) {
  auto model = std::make_unique<QStandardItemModel>(kRecords, 5);
  for (int row = 0; row < kRecords; ++row) {
    Selection record;
    std::memcpy(&record, bytes.data() + static_cast<std::size_t>(row) * sizeof record,
                sizeof record);
    const QString texts[] = {
        QString::number(row + 1), QString::fromStdString(displayText(record.titleText())),
        QString::fromStdString(displayText(record.ownerText())),
        QString::fromStdString(lengthText(record.getLength())), QString::number(record.getYear())};
    for (int column = 0; column < 5; ++column) {
      model->setItem(row, column, new QStandardItem(texts[column]));
    }
  }
  return model;
}

struct ScaleFigures {
  double open = 0, memory = 0, fileBytes = 0, firstSort = 0, sort = 0, reversed = 0, turned = 0,
         key = 0;
  int found = 0;
};

// The window on `count` realistic videos: each figure the best of kRounds.
ScaleFigures atScale(const std::string& dir, long count) {
  const std::string path = dir + "/scale-" + std::to_string(count) + ".dat";
  bench_files::writeRealisticFile(path, count);
  ScaleFigures figures;
  figures.fileBytes = static_cast<double>(count) * sizeof(Selection);
  const std::size_t before = heapInUse();
  CatalogueWindow window;
  window.show();
  figures.open = secondsOf([&] {
    window.openFile(QString::fromStdString(path));
    QApplication::processEvents();
  });
  figures.memory = static_cast<double>(heapInUse() - before);
  auto* table = window.findChild<QTableView*>("videos");
  auto* search = window.findChild<QLineEdit*>("find");
  const auto click = [&](int column, Qt::SortOrder order) {
    return secondsOf([&] {
      table->sortByColumn(column, order);
      QApplication::processEvents();
    });
  };
  figures.firstSort = click(1, Qt::AscendingOrder);
  for (int column = 2; column <= 4; ++column) click(column, Qt::AscendingOrder);
  for (int column = 1; column <= 4; ++column) {
    double fastest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      fastest =
          std::min(fastest, click(column, round % 2 ? Qt::DescendingOrder : Qt::AscendingOrder));
    }
    figures.sort = std::max(figures.sort, fastest);
  }
  figures.reversed = figures.turned = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    click(1, Qt::AscendingOrder);
    figures.reversed = std::min(figures.reversed, click(1, Qt::DescendingOrder));
    click(0, Qt::AscendingOrder);
    figures.turned = std::min(figures.turned, click(0, Qt::DescendingOrder));
  }
  click(0, Qt::AscendingOrder);
  figures.key = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    search->clear();
    QApplication::processEvents();
    double slowest = 0;
    for (const QChar c : QString("amelie")) {
      slowest = std::max(slowest, secondsOf([&] {
                           search->insert(c);
                           QApplication::processEvents();
                         }));
    }
    figures.key = std::min(figures.key, slowest);
  }
  figures.found = table->model()->rowCount();
  std::remove(path.c_str());
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  if (argc > 1) kRecords = std::max(1, std::atoi(argv[1]));
  const std::string dir = bench_files::benchFolder("vr-catalogue-bench");
  const std::string path = dir + "/videos.dat";
  makeFile(path);
  const double fileBytes = static_cast<double>(kRecords) * sizeof(Selection);

  const double raw = best([&] { readRaw(path); });
  double items = 0;
  double itemMemory = 0;
  {
    const std::string bytes = readRaw(path);
    items = best([&] { itemModelOf(bytes); });
    const std::size_t before = heapInUse();
    const auto model = itemModelOf(bytes);
    itemMemory = static_cast<double>(heapInUse() - before);
  }

  double open = 1e9;
  double memory = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t before = heapInUse();
    CatalogueWindow window;
    window.show();
    open = std::min(open, secondsOf([&] {
                      window.openFile(QString::fromStdString(path));
                      QApplication::processEvents();
                    }));
    memory = static_cast<double>(heapInUse() - before);
  }

  CatalogueWindow window;
  window.show();
  window.openFile(QString::fromStdString(path));
  auto* table = window.findChild<QTableView*>("videos");
  auto* search = window.findChild<QLineEdit*>("find");
  bool descending = false;
  const double sort = best([&] {
    table->sortByColumn(1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    descending = !descending;
  });
  table->sortByColumn(0, Qt::AscendingOrder);
  double slowestKey = 0;
  const double typing = best([&] {
    search->clear();
    for (const QChar c : QString("amelie")) {
      // As a key typed changes the box: its text, then everything that follows from it.
      slowestKey = std::max(slowestKey, secondsOf([&] {
                              search->insert(c);
                              QApplication::processEvents();
                            }));
    }
  });
  const int found = table->model()->rowCount();
  search->clear();
  QApplication::processEvents();

  window.showStatistics();
  QApplication::processEvents();
  auto* statistics = window.findChild<StatisticsWindow*>("statistics");
  const double count = best([&] { statistics->recount(); });
  descending = false;
  const double sortWithStatistics = best([&] {
    table->sortByColumn(1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    descending = !descending;
  });
  statistics->hide();
  table->sortByColumn(0, Qt::AscendingOrder);

  const auto baseModel = itemModelOf(readRaw(path));
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(baseModel.get());
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
  proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy.setFilterKeyColumn(1);
  QTableView proxyView;
  proxyView.setModel(&proxy);
  proxyView.show();
  descending = false;
  const double proxySort = best([&] {
    proxy.sort(1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    descending = !descending;
  });
  proxy.sort(-1);
  const double proxyTyping = best([&] {
    QString typed;
    for (const QChar c : QString("amelie")) {
      typed += c;
      proxy.setFilterFixedString(typed);
    }
  });

  std::printf("%-46s %12s\n", (std::to_string(kRecords) + " records").c_str(), "best of 5");
  std::printf("%-46s %10.1f ms\n", "read(2) of the file's bytes (baseline)", raw * 1e3);
  std::printf("%-46s %10.1f ms\n", "QStandardItemModel filled (baseline)", items * 1e3);
  std::printf("%-46s %10.1f ms\n", "the catalogue opens the file", open * 1e3);
  std::printf("%-46s %10.1f MB\n", "file size", fileBytes / 1e6);
  std::printf("%-46s %10.1f MB\n", "heap held by the item model (baseline)", itemMemory / 1e6);
  std::printf("%-46s %10.1f MB\n", "heap held by the open catalogue", memory / 1e6);
  std::printf("%-46s %10.1f ms\n", "proxy sort by title (baseline)", proxySort * 1e3);
  std::printf("%-46s %10.1f ms\n", "catalogue sort by title", sort * 1e3);
  std::printf("%-46s %10.1f ms\n", "proxy filter, 6 keys (baseline)", proxyTyping * 1e3);
  std::printf("%-46s %10.1f ms\n", "catalogue search 'amelie', 6 keys", typing * 1e3);
  std::printf("%-46s %10.1f ms\n", "  its slowest key", slowestKey * 1e3);
  std::printf("%-46s %10d\n", "  videos found", found);
  std::printf("%-46s %10.1f ms\n", "the statistics counted once", count * 1e3);
  std::printf("%-46s %10.1f ms\n", "sort by title, the statistics shown", sortWithStatistics * 1e3);
  std::printf(
      "\nopen / read(2): %.1f   open / item model: %.2f   memory / file: %.2f   "
      "memory / item model: %.2f\nsort / proxy: %.2f   search / proxy: %.2f   "
      "(sort shown - sort) / count: %.2f (goal below 0.5)\n",
      open / raw, open / items, memory / fileBytes, memory / itemMemory, sort / proxySort,
      typing / proxyTyping, (sortWithStatistics - sort) / count);

  const ScaleFigures small = atScale(dir, 10000);
  const ScaleFigures large = atScale(dir, 1000000);
  std::printf("\n%-46s %12s %12s\n", "realistic titles, best of 5", "10,000", "1,000,000");
  const auto line = [](const char* what, double a, double b, const char* unit, double scale) {
    std::printf("%-46s %9.2f %s %9.2f %s\n", what, a * scale, unit, b * scale, unit);
  };
  line("the catalogue opens the file", small.open, large.open, "ms", 1e3);
  line("heap held by the open catalogue", small.memory, large.memory, "MB", 1e-6);
  line("first sort by title (its keys made)", small.firstSort, large.firstSort, "ms", 1e3);
  line("sort, slowest column", small.sort, large.sort, "ms", 1e3);
  line("title's second click (the other order)", small.reversed, large.reversed, "ms", 1e3);
  line("number's second click (order turned round)", small.turned, large.turned, "ms", 1e3);
  line("search 'amelie', slowest key", small.key, large.key, "ms", 1e3);
  std::printf("%-46s %12d %12d\n", "  videos found", small.found, large.found);
  const double keyRatio = large.key / small.key, sortRatio = large.sort / small.sort,
               reversedRatio = large.reversed / large.turned,
               largeMemory = large.memory / large.fileBytes;
  std::printf(
      "\n1,000,000 against 10,000: key %.1f (goal at most 10)   sort %.1f (goal at most 25)\n"
      "reversed / turned at 1,000,000: %.2f (goal at most 2)   memory / file: %.2f (goal at most "
      "2)\n",
      keyRatio, sortRatio, reversedRatio, largeMemory);
  const bool scales = keyRatio <= 10 && sortRatio <= 25 && reversedRatio <= 2 && largeMemory <= 2;
  if (!scales) std::printf("a bound at 1,000,000 videos is missed\n");

  bench_files::doneWithBenchFolder(dir);
  const bool ok = open < 1.0 && slowestKey < 1.0 && memory < 2 * fileBytes &&
                  sort < 2 * proxySort && typing < 2 * proxyTyping &&
                  sortWithStatistics < sort + count / 2 && scales;
  if (!ok) std::printf("out of bounds\n");
  return ok ? 0 : 1;
}
