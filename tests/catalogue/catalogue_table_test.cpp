// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The window's table as a user sees it: the file opened, found, sorted, the keys between the
// search and the table, the bar that says the file went, a read-only file, the recent files and
// the layout kept for the next start.
#include "tests/catalogue/catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using namespace record_files;

// Checks what the window shows of a collection without changing its videos, from the table's cells
// to the read-only mark and the kept layout. Tests open the file at path(), act through keys,
// clicks, menu actions or changes on the disk, and then read the table back with numbers() and
// cell(), which see the rows as sorted and filtered. A video's number is its place in the file, so
// an expected list such as 2, 1, 3, 4 tells the order on the screen. What happens on the disk is
// waited for with within(), as the window notices it by itself.
TEST_F(CatalogueTest, OpensTheFileAsATableWithItsNumbersAndTotals) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
  const QStringList headers = {"No.", "Title", "Owner", "Length", "Year"};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(table()->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
  }
  const QStringList rows[] = {
      {"1", "AMéLIE", "ANNA", "2:02:00", "2001"},
      {"2", "ALIEN", "BOB", "1:57:00", "1979"},
      {"3", "AMéLIE", "CHLOé", "1:00:05", "1979"},  // Latin-1 bytes read as such
      {"4", "BRAZIL", "anna", "2:22:00", "1985"},
  };
  ASSERT_EQ(table()->model()->rowCount(), 4);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 5; ++column) EXPECT_EQ(cell(row, column), rows[row][column]);
  }
  EXPECT_EQ(totals(), "4 videos, total length 7 hours, 21 minutes");
  EXPECT_EQ(readFile(path()), fixture());
}

TEST_F(CatalogueTest, FindNarrowsTheRowsAsOneTypesIgnoringCaseAndAccentsWithinTheRanges) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Video 2 is selected before the search so that the test can see it come back once the search no
  // longer hides it.
  select({2});
  press(QKeySequence::Find);
  ASSERT_EQ(QApplication::focusWidget(), findBox());
  QTest::keyClicks(findBox(), "amelie");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
  // 2:02:00 + 1:00:05 = 3:02:05, and the status bar leaves the seconds out.
  EXPECT_EQ(totals(), "2 videos of 4 shown, total length 3 hours, 2 minutes");

  auto* yearsTo = window_->findChild<QSpinBox*>("yearsTo");
  // The range and the text both apply: of the two matches, video 1 is from 2001 and goes, and
  // video 3 from 1979 stays.
  yearsTo->setValue(1980);
  EXPECT_EQ(numbers(), (std::vector<int>{3}));
  QTest::keyClick(findBox(), Qt::Key_Escape);  // the text goes, the range stays
  EXPECT_EQ(findBox()->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), table());
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3}));
  // The video selected before the search hid it is the selected and current one again.
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{2}));
  EXPECT_EQ(cell(table()->currentIndex().row(), 0), "2");
  auto* lengthFrom = window_->findChild<QSpinBox*>("lengthFrom");
  // The box counts minutes, and the limit is included: video 2 has exactly 117 minutes and stays,
  // while video 3 with 1:00:05 goes.
  lengthFrom->setValue(117);  // from 1:57:00
  EXPECT_EQ(numbers(), (std::vector<int>{2}));
  EXPECT_EQ(totals(), "1 video of 4 shown, total length 1 hour, 57 minutes");
  // Zero switches a range off, so the last search runs over all four videos again.
  yearsTo->setValue(0);
  lengthFrom->setValue(0);
  findBox()->setText(QString::fromUtf8("CHLOÉ"));
  EXPECT_EQ(numbers(), (std::vector<int>{3}));
}

TEST_F(CatalogueTest, AHeaderSortsItsColumnBothWaysKeepingTheSelection) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({4});
  QHeaderView* header = table()->horizontalHeader();
  // Clicks the middle of the header section, away from its edges, where a press would start a
  // resize instead of a sort.
  const auto clickHeader = [&](int column) {
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };
  clickHeader(1);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 1, 3, 4}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{4}));
  clickHeader(1);
  // The second click turns the order round, yet videos 1 and 3, with the same title, stay in the
  // file's order instead of turning too.
  EXPECT_EQ(numbers(), (std::vector<int>{4, 1, 3, 2}));
  clickHeader(3);
  // Another column starts ascending again: 1:00:05, 1:57:00, 2:02:00, 2:22:00.
  EXPECT_EQ(numbers(), (std::vector<int>{3, 2, 1, 4}));
  clickHeader(4);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{4}));
  EXPECT_EQ(cell(table()->currentIndex().row(), 1), "BRAZIL");
}

TEST_F(CatalogueTest, OpenRecentListsTheFilesOpenedLastAndOpensThem) {
  writeFile(path("other.dat"), recordBytes("DUNE", "DAN"));
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path("other.dat"))));
  EXPECT_EQ(numbers(), (std::vector<int>{1}));
  QMenu* recent = nullptr;
  for (QMenu* menu : window_->findChildren<QMenu*>()) {
    if (menu->title() == "Open &Recent") recent = menu;
  }
  ASSERT_NE(recent, nullptr);
  // Emitting aboutToShow stands for opening the menu, so its entries are read as a user would find
  // them, without a popup that would wait for a click.
  emit recent->aboutToShow();
  const QList<QAction*> files = recent->actions();
  ASSERT_GE(files.size(), 2);
  // The file opened last comes first, with its place as the mnemonic.
  EXPECT_EQ(files[0]->text(), "&1 " + QString::fromStdString(path("other.dat")));
  EXPECT_EQ(files[1]->text(), "&2 " + QString::fromStdString(path()));
  files[1]->trigger();
  EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CatalogueTest, AFileThatCannotBeOpenedIsSaidInWordsAndTheOneShownStays) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  struct Case {
    std::string path;
    QString reason;
  };
  ::mkdir(path("folder").c_str(), 0700);
  writeFile(path("notes.txt"),
            "Films to buy: Alien, Brazil, Casablanca, Dune, Eraserhead...\n"
            "and Fargo, Gattaca, Heat, Ikiru, Jaws, Kagemusha, Léon.\n");
  const Case cases[] = {
      {path("notes.txt"), "this is not a video collection"},
      {path("missing.dat"), "No such file or directory"},
      {path("folder"), "Is a directory"},
  };
  for (const Case& c : cases) {
    QString message;
    // Starts true, so that the check below needs openFile to have returned false.
    bool opened = true;
    ASSERT_TRUE(inModal([&] { opened = window_->openFile(QString::fromStdString(c.path)); },
                        [&](QWidget* box) {
                          message = said(box);
                          box->close();
                        }));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(message.startsWith("The file could not be opened.\n")) << message.toStdString();
    // Compared without regard to case, as the reason may stand at the start of a sentence or
    // within one.
    EXPECT_NE(message.indexOf(c.reason, 0, Qt::CaseInsensitive), -1) << message.toStdString();
    EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  }
}

TEST_F(CatalogueTest, ABarAboveTheTableSaysWhenTheFileWentOrCanNoLongerBeRead) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(message(), "");
  struct Case {
    const char* what;
    std::function<void()> make;
    QString said;
  };
  const std::string moved = path("moved.dat");
  const Case cases[] = {
      {"moved away", [&] { ::rename(path().c_str(), moved.c_str()); }, "is no longer there"},
      {"a FIFO", [&] { ::mkfifo(path().c_str(), 0600); }, "can no longer be read"},
      {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", path().c_str()), 0); },
       "can no longer be read"},
      {"a text", [&] { writeFile(path(), "Title,Owner\nAlien,Bob\n"); },
       "this is not a video collection"},
  };
  for (const Case& c : cases) {
    // Each case starts with the name free, because mkfifo and symlink fail on a name that exists.
    std::filesystem::remove(path());
    if (std::filesystem::exists(moved)) std::filesystem::remove(moved);
    writeFile(moved, fixture());
    c.make();
    EXPECT_TRUE(within(2000, [&] { return message().contains(c.said); }))
        << c.what << ": " << message().toStdString();
    EXPECT_EQ(window_->announcer()->lastSaid(), message()) << c.what;
    // The rows read last stay on the screen while the file cannot be read.
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4})) << c.what;
  }
  // Back as it was: the bar goes; also for the very file read last, renamed back.
  std::filesystem::remove(path());
  ::rename(moved.c_str(), path().c_str());
  EXPECT_TRUE(within(2000, [&] { return message().isEmpty(); })) << message().toStdString();
  ::rename(path().c_str(), moved.c_str());
  EXPECT_TRUE(within(2000, [&] { return message().contains("is no longer there"); }));
  ::rename(moved.c_str(), path().c_str());
  EXPECT_TRUE(within(2000, [&] { return message().isEmpty(); })) << message().toStdString();
}

TEST_F(CatalogueTest, AReadOnlyCollectionIsMarkedAndItsChangesAreNotOffered) {
  // Immutable even to root; else, for another user, without leave to write.
  const std::string immutable = "chattr +i '" + path() + "' 2>/dev/null";
  // Setting the immutable flag needs privileges and a file system that has it; the command's exit
  // status tells which of the two ways was taken, and the end of the test needs to know.
  const bool madeImmutable = std::system(immutable.c_str()) == 0;
  if (!madeImmutable) ::chmod(path().c_str(), 0444);
  ASSERT_NE(::access(path().c_str(), W_OK), 0);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(window_->windowTitle(), "videos.dat (read-only) – Video Records Catalogue");
  EXPECT_TRUE(window_->findChild<QLabel*>("readOnly")->isVisible());
  EXPECT_EQ(message(),
            "videos.dat is read-only: its videos can be searched and shown, not changed.");
  for (const char* name : {"Add Video", "Change Video", "Delete Videos", "Undo", "Redo"}) {
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  }
  select({1});
  QTest::keyClick(table(), Qt::Key_Delete);  // nothing is asked, nothing changes
  EXPECT_EQ(readFile(path()), fixture());
  if (madeImmutable) {
    // An immutable file can be neither removed nor renamed, so the flag has to go before the
    // test's files can be cleared away.
    EXPECT_EQ(std::system(("chattr -i '" + path() + "'").c_str()), 0);
  }
}

TEST_F(CatalogueTest, SortByFromTheMenuShowsTheTopOfTheListAndTheKeysGoBetweenSearchAndTable) {
  std::string many;
  // Eighty videos, 1950 to 2029, so that video 80 is the newest and the list is far longer than a
  // window 300 pixels high.
  for (int year = 1950; year < 2030; ++year) many += recordBytes("FILM", "ANNA", 1, 30, 0, year);
  writeFile(path(), many);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  window_->resize(600, 300);
  select({1});
  action("Descending")->trigger();
  EXPECT_EQ(numbers().front(), 80);
  action("Year")->trigger();
  EXPECT_TRUE(action("Year")->isChecked());
  EXPECT_EQ(cell(0, 4), "2029");
  // The newest in view, not the selected one, also once the table has laid out its rows.
  QTest::qWait(50);
  // Video 1, from 1950, is now in the last row; had the table followed the selection, the scroll
  // bar would not be at 0.
  EXPECT_EQ(table()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{1}));
  QTest::keyClick(table(), Qt::Key_3, Qt::ControlModifier);  // by owner
  EXPECT_TRUE(action("Owner")->isChecked());
  EXPECT_TRUE(action("Descending")->isChecked());

  press(QKeySequence::Find);
  QTest::keyClicks(findBox(), "film");
  QTest::keyClick(findBox(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), table());
  EXPECT_EQ(findBox()->text(), "film");
  QTest::keyClick(table(), Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), findBox());
}

TEST_F(CatalogueTest, TheWindowsSizeTheColumnsAndTheSortAreThereAtTheNextStart) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  window_->resize(700, 450);
  table()->horizontalHeader()->resizeSection(2, 211);
  action("Descending")->trigger();
  action("Length")->trigger();
  window_->close();
  // The new window is built before the assignment destroys the old one, so the old one is closed
  // first, as a user would before the next start.
  window_ = std::make_unique<CatalogueWindow>();
  window_->show();
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(window_->size(), QSize(700, 450));
  EXPECT_EQ(table()->horizontalHeader()->sectionSize(2), 211);
  // By length, descending: 2:22:00, 2:02:00, 1:57:00, 1:00:05.
  EXPECT_EQ(numbers(), (std::vector<int>{4, 1, 2, 3}));
  EXPECT_TRUE(action("Length")->isChecked());
  EXPECT_TRUE(action("Descending")->isChecked());
  QString about;
  ASSERT_TRUE(inModal([&] { action("About")->trigger(); },
                      [&](QWidget* box) {
                        about = said(box);
                        box->close();
                      }));
  EXPECT_NE(about.indexOf("MIT licence"), -1);
  EXPECT_NE(about.indexOf("man video-records-catalogue"), -1);
}

}  // namespace
