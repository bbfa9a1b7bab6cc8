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
//                filter on the same keys (which folds case only).
// Prints a table and the ratios, and exits 1 when the window takes a second or more to open or
// to answer a key, holds more than 2 times the file's size, or sorts or searches more than 2 times
// slower than the proxy. The file lives in $VR_BENCH_DIR, else in a new folder under /var/tmp.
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
#include "rules/display_text.h"
#include "rules/record_text.h"
#include "storage/selection.h"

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
  return mallinfo2().uordblks;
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
  std::printf(
      "\nopen / read(2): %.1f   open / item model: %.2f   memory / file: %.2f   "
      "memory / item model: %.2f\nsort / proxy: %.2f   search / proxy: %.2f\n",
      open / raw, open / items, memory / fileBytes, memory / itemMemory, sort / proxySort,
      typing / proxyTyping);
  bench_files::doneWithBenchFolder(dir);
  const bool ok = open < 1.0 && slowestKey < 1.0 && memory < 2 * fileBytes &&
                  sort < 2 * proxySort && typing < 2 * proxyTyping;
  if (!ok) std::printf("out of bounds\n");
  return ok ? 0 : 1;
}
