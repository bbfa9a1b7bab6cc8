// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Files in and out of the window: export in each format, print, the statistics, a new
// collection, a file dropped on the window (the import: catalogue_import_test.cpp).
#include "tests/catalogue/catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using namespace record_files;

// Narrows the four videos to two by search and sorts them, then reads each export back: CSV and
// workbook through the import, JSON through Qt's parser, PDF through its extracted text. Comparing
// the records that come back checks the content and the row order together.
TEST_F(CatalogueTest, ExportWritesTheShownRowsInTheirOrderOrTheWholeCollectionInEachFormat) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  findBox()->setText("anna");
  action("Descending")->trigger();
  action("Title")->trigger();
  // The search ignores case, so it finds owners "ANNA" (number 1) and "anna" (number 4); by title
  // descending, BRAZIL comes before AMéLIE, hence 4, 1.
  ASSERT_EQ(numbers(), (std::vector<int>{4, 1}));
  // As the import's entry rules store them: "anna" in capitals.
  const std::string shown = recordBytes("BRAZIL", "ANNA", 2, 22, 0, 1985) + recordOf(fixture(), 1);
  // Gives back the path it wrote, so an export can stand inside the call that reads it. With
  // `whole` false only the shown rows are written, in the table's order.
  const auto exported = [&](const char* name, bool whole) {
    EXPECT_TRUE(window_->exportTo(QString::fromStdString(path(name)), whole)) << name;
    return path(name);
  };
  EXPECT_EQ(importedBack(exported("shown.csv", false), path("csv.dat")), shown);
  EXPECT_EQ(window_->announcer()->lastSaid(), "2 videos exported to shown.csv");
  // The ending in capitals must still choose the workbook format.
  EXPECT_EQ(importedBack(exported("shown.XLSX", false), path("xlsx.dat")), shown);
  // The whole collection in the file's order; a Latin-1 text comes back in UTF-8.
  const std::string whole = importedBack(exported("all.xlsx", true), path("all.dat"));
  // Only the first two records can match byte for byte: the third has its Latin-1 é turned into
  // two UTF-8 bytes, and the fourth has "anna" put in capitals. For those two, the total size
  // shows that they came through.
  EXPECT_EQ(whole.substr(0, 2 * kRecord), fixture().substr(0, 2 * kRecord));
  EXPECT_EQ(whole.size(), 4 * kRecord);

  const QJsonArray json =
      QJsonDocument::fromJson(QByteArray::fromStdString(readFile(exported("shown.json", false))))
          .array();
  ASSERT_EQ(json.size(), 2);
  EXPECT_EQ(json[0].toObject()["title"].toString(), "BRAZIL");
  EXPECT_EQ(json[1].toObject()["owner"].toString(), "ANNA");

  const std::string pdf = pdfText(exported("shown.pdf", false));
  // The PDF keeps the owner as stored, "anna", where the import would put it in capitals. The
  // total is that of the two shown videos: 2:22:00 + 2:02:00 = 4:24:00.
  for (const char* text :
       {"videos.dat, found by \u201Canna\u201D", "No.", "Title", "BRAZIL", "anna", "2:22:00",
        "AMéLIE", "2001", "Page 1 of 1", "2 videos, total length 4 hours, 24 minutes"}) {
    EXPECT_NE(pdf.find(text), std::string::npos) << text << " in:\n" << pdf;
  }
  EXPECT_EQ(pdf.find("ALIEN"), std::string::npos);
}

TEST_F(CatalogueTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  writeFile(path("kept.csv"), "what was there\n");
  struct Case {
    std::string path;
    QString reason;
  };
  // A write past the file size limit raises this signal, which by default ends the process;
  // ignored, the write fails with an error that the export can report.
  std::signal(SIGXFSZ, SIG_IGN);
  const Case cases[] = {
      {path("missing/videos.csv"), "missing/videos.csv"},
      {path("videos.txt"), "name it .csv, .json, .xlsx or .pdf"},
  };
  // A refused export reports in a modal box, so the call returns only once the box is closed. The
  // text is taken inside the callback, while the box is still there.
  for (const Case& c : cases) {
    QString message;
    ASSERT_TRUE(
        inModal([&] { EXPECT_FALSE(window_->exportTo(QString::fromStdString(c.path), true)); },
                [&](QWidget* box) {
                  message = said(box);
                  box->close();
                }));
    EXPECT_TRUE(message.startsWith("Nothing was exported.\n")) << message.toStdString();
    EXPECT_NE(message.indexOf(c.reason), -1) << message.toStdString();
    EXPECT_FALSE(exists(c.path));
  }
  // A full disk part way: what was at the name stays.
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Only the soft limit is lowered; the hard one stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // True here means that exactly one box came up, not that a file was written. The limit holds for
  // the whole process, so the result is checked only after the old one is back.
  const bool written =
      inModal([&] { window_->exportTo(QString::fromStdString(path("kept.csv")), true); },
              [](QWidget* box) { box->close(); });
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_TRUE(written);
  EXPECT_EQ(readFile(path("kept.csv")), "what was there\n");
}

TEST_F(CatalogueTest, StatisticsShowTheShownVideosAsChartsAndAsTextAndATable) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(action("Statistics")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  action("Statistics")->trigger();
  auto* statistics = window_->findChild<StatisticsWindow*>("statistics");
  ASSERT_NE(statistics, nullptr);
  EXPECT_TRUE(statistics->isVisible());
  EXPECT_EQ(statistics->windowTitle(), "Statistics of videos.dat");
  // The sum is 2:02:00 + 1:57:00 + 1:00:05 + 2:22:00 = 7:21:05, or 26465 seconds; a quarter of
  // that is 6616.25, shown as 1:50:16.
  EXPECT_EQ(statistics->findChild<QLabel*>("summary")->text(),
            "All 4 videos of the collection, total length 7 hours, 21 minutes (7:21:05), on "
            "average 1:50:16. Longest: 4 BRAZIL (anna), 2:22:00. Shortest: 3 AMéLIE (CHLOé), "
            "1:00:05.");
  // Reads the table afresh at each call, so the same helper serves before and after the search.
  const auto rowsOf = [&] {
    auto* table = statistics->findChild<QTableWidget*>("numbers");
    std::vector<QString> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < table->columnCount(); ++column)
        cells << table->item(row, column)->text();
      rows.push_back(cells.join(" | "));
    }
    return rows;
  };
  // The percentage is the share of the number of videos, not of their length: two of four is 50.0
  // %, whatever they last. "ANNA" and "anna" count as one owner, 2:02:00 + 2:22:00 = 4:24:00.
  EXPECT_EQ(rowsOf(),
            (std::vector<QString>{
                "1970s | 2 | 2:57:05 | 50.0 %", "1980s | 1 | 2:22:00 | 25.0 %",
                "2000s | 1 | 2:02:00 | 25.0 %", "Owner ANNA | 2 | 4:24:00 | 50.0 %",
                "Owner BOB | 1 | 1:57:00 | 25.0 %", "Owner CHLOé | 1 | 1:00:05 | 25.0 %"}));
  // The charts hold the same numbers, and say them to a screen reader.
  auto* decades = statistics->findChild<BarChart*>("decades");
  ASSERT_EQ(decades->bars().size(), 3u);
  EXPECT_EQ(decades->bars()[0].value, 2);
  EXPECT_EQ(decades->accessibleDescription(),
            "1970s: 2 videos, 2:57:05; 1980s: 1 video, 2:22:00; 2000s: 1 video, 2:02:00");
  EXPECT_EQ(statistics->findChild<BarChart*>("owners")->bars()[0].name, "ANNA");
  // A search shows in them at once.
  findBox()->setText("amelie");
  // "amelie" finds both AMéLIE titles, the UTF-8 and the Latin-1 one. The shares are now of the
  // two shown videos, so one video makes 50.0 %.
  EXPECT_EQ(rowsOf(),
            (std::vector<QString>{"1970s | 1 | 1:00:05 | 50.0 %", "2000s | 1 | 2:02:00 | 50.0 %",
                                  "Owner ANNA | 1 | 2:02:00 | 50.0 %",
                                  "Owner CHLOé | 1 | 1:00:05 | 50.0 %"}));
  EXPECT_TRUE(statistics->findChild<QLabel*>("summary")->text().startsWith("2 videos shown of 4"));
}

// Closed, the statistics count nothing; shown again, they are those of what is shown then.
TEST_F(CatalogueTest, TheStatisticsShownAgainAreThoseOfTheVideosShownThen) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  action("Statistics")->trigger();
  auto* statistics = window_->findChild<StatisticsWindow*>("statistics");
  ASSERT_NE(statistics, nullptr);
  // The label is kept and read after each reopening, so closing the statistics must hide the
  // window and not destroy it.
  auto* summary = statistics->findChild<QLabel*>("summary");
  EXPECT_TRUE(summary->text().startsWith("All 4 videos of the collection"))
      << summary->text().toStdString();
  statistics->close();
  // Changed while the statistics are closed, so the numbers must be brought up to date when they
  // are shown again.
  findBox()->setText("amelie");
  action("Statistics")->trigger();
  EXPECT_TRUE(statistics->isVisible());
  EXPECT_EQ(statistics->windowTitle(), "Statistics of videos.dat, found by \u201Camelie\u201D");
  EXPECT_TRUE(summary->text().startsWith("2 videos shown of 4")) << summary->text().toStdString();
  // Shown again with nothing changed, and after a sort: the same numbers.
  statistics->close();
  action("Title")->trigger();
  action("Statistics")->trigger();
  EXPECT_TRUE(summary->text().startsWith("2 videos shown of 4")) << summary->text().toStdString();
  // A file read anew while they are closed.
  statistics->close();
  // The search stays in force when the file is opened again: "AMELIE 2" joins the two AMéLIE
  // titles, giving 3 of 5.
  writeFile(path(), fixture() + recordBytes("AMELIE 2", "DAN", 2, 0, 0, 2020));
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  action("Statistics")->trigger();
  EXPECT_TRUE(summary->text().startsWith("3 videos shown of 5")) << summary->text().toStdString();
}

TEST_F(CatalogueTest, NewCollectionMakesAnEmptyFileAndNeverReplacesOne) {
  ASSERT_TRUE(window_->newCollection(QString::fromStdString(path("new.dat"))));
  // A collection is records of a fixed size with nothing before them, so one without videos is a
  // file of zero bytes.
  EXPECT_EQ(readFile(path("new.dat")), "");
  EXPECT_EQ(window_->windowTitle(), "new.dat – Video Records Catalogue");
  EXPECT_TRUE(action("Import")->isEnabled());
  // A name that is there opens the file as it is, or refuses it.
  ASSERT_TRUE(window_->newCollection(QString::fromStdString(path())));
  EXPECT_EQ(readFile(path()), fixture());
  writeFile(path("notes.csv"), "Title,Owner\n");
  QString message;
  ASSERT_TRUE(inModal(
      [&] { EXPECT_FALSE(window_->newCollection(QString::fromStdString(path("notes.csv")))); },
      [&](QWidget* box) {
        message = said(box);
        box->close();
      }));
  EXPECT_EQ(readFile(path("notes.csv")), "Title,Owner\n");
  EXPECT_NE(message.indexOf("use File > Import"), -1) << message.toStdString();
}

TEST_F(CatalogueTest, ASheetDroppedOnTheWindowOpensTheImportAndACollectionOpens) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Sends the two events of a drag by hand, since no real drag takes place; the window must accept
  // the first for a drop to be possible. Both events only point to `data`, which is safe to keep
  // local because sendEvent returns after they are handled.
  const auto drop = [&](const std::string& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &dropped);
  };
  QString title;
  // The drop does not return until the import's dialog is closed, so it has to run within inModal.
  // Cancelling must leave the open collection's bytes as they were.
  ASSERT_TRUE(inModal([&] { drop(sheet("libreoffice-sheet.xlsx")); },
                      [&](QWidget* dialog) {
                        title = dialog->windowTitle();
                        clickButton(dialog, "Cancel");
                      }));
  EXPECT_EQ(title, "Import libreoffice-sheet.xlsx");
  EXPECT_EQ(readFile(path()), fixture());
  writeFile(path("other.dat"), recordBytes("DUNE", "DAN"));
  // A collection opens without any dialog, so this drop runs outside inModal; a modal window here
  // would hold up the test.
  drop(path("other.dat"));
  EXPECT_EQ(window_->windowTitle(), "other.dat – Video Records Catalogue");
}

TEST_F(CatalogueTest, PrintPreviewShowsTheShownTableOnItsPagesAndAPdfNumbersThem) {
  std::string many;
  // 300 videos of 1:30:00 make 450 hours, which the totals give as 18 days, 18 hours.
  for (int i = 0; i < 300; ++i)
    many += recordBytes("FILM " + std::to_string(i), "ANNA", 1, 30, 0, 1990);
  writeFile(path(), many);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  int pages = 0;
  ASSERT_TRUE(inModal([&] { action("Print Preview")->trigger(); },
                      [&](QWidget* preview) {
                        auto* widget = preview->findChild<QPrintPreviewWidget*>();
                        ASSERT_NE(widget, nullptr);
                        // The preview may lay out its pages only after it is shown, so the event
                        // loop runs until there is a count, for two seconds at most.
                        within(2000, [&] { return widget->pageCount() > 0; });
                        pages = widget->pageCount();
                        preview->close();
                      }));
  EXPECT_GE(pages, 4);  // 300 rows and the totals, about 60 to a page
  ASSERT_TRUE(window_->exportTo(QString::fromStdString(path("all.pdf")), true));
  const std::string text = pdfText(path("all.pdf"));
  EXPECT_NE(text.find("Page 1 of "), std::string::npos);
  // The titles count from 0, so this is the last video: the export reached the end of the
  // collection.
  EXPECT_NE(text.find("FILM 299"), std::string::npos);
  EXPECT_NE(text.find("300 videos, total length 18 days, 18 hours"), std::string::npos) << text;
}

}  // namespace
