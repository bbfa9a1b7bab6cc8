// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The catalogue driven as a user drives it, on Qt's offscreen platform: keys, clicks and the
// boxes of its dialogs; checked by what the table, the status bar and the messages show and by
// the bytes of the file and its backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/announcer.h"
#include "catalogue/catalogue_window.h"
#include "storage/record_file_rewrite.h"
#include "tests/storage/record_files.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using namespace record_files;

std::string fixture() {
  return recordBytes("AM\xC3\xA9LIE", "ANNA", 2, 2, 0, 2001) +
         recordBytes("ALIEN", "BOB", 1, 57, 0, 1979) +
         recordBytes("AM\xE9LIE", "CHLO\xC3\xA9", 1, 0, 5, 1979) +  // from a Latin-1 writer
         recordBytes("BRAZIL", "anna", 2, 22, 0, 1985);
}

std::string recordOf(const std::string& bytes, int number) {
  return bytes.substr(static_cast<std::size_t>(number - 1) * kRecord, kRecord);
}

// What a message box says: its text, then its details.
QString said(QWidget* modal) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  return box == nullptr ? QString() : box->text() + "\n" + box->informativeText();
}

// Runs `act`, which brings up modal windows one after another and returns once they are gone,
// and the next of `then` in each once it is up; each must close its window. Returns how many came.
using InModal = std::function<void(QWidget*)>;
int inModals(const std::function<void()>& act, const std::vector<InModal>& then) {
  QWidget* const before = QApplication::activeModalWidget();
  QWidget* last = nullptr;
  std::size_t came = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (came < then.size() && modal != nullptr && modal != before && modal != last &&
        modal->isVisible()) {
      last = modal;
      then[came++](modal);
    } else if (modal != nullptr && modal != before && modal != last && modal->isVisible()) {
      // One more than the test expects: said and closed, so that the test ends.
      ADD_FAILURE() << "an unexpected window: " << modal->windowTitle().toStdString() << " "
                    << said(modal).toStdString();
      last = modal;
      modal->close();
    }
  });
  poll.start();
  act();
  poll.stop();
  return static_cast<int>(came);
}

bool inModal(const std::function<void()>& act, const InModal& then) {
  return inModals(act, {then}) == 1;
}

// Lets the event loop run until `done`, for at most `ms`.
bool within(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

void clickButton(QWidget* modal, const QString& text) {
  for (QPushButton* button : modal->findChildren<QPushButton*>()) {
    if (button->text() == text) return QTest::mouseClick(button, Qt::LeftButton);
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  modal->close();
}

void setBox(QWidget* dialog, const char* name, const QString& text) {
  auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
  ASSERT_NE(box, nullptr) << name;
  box->selectAll();
  // QTest types ASCII only; anything else comes in as an input method would bring it.
  bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    QTest::keyClicks(box, text);
  } else {
    box->insert(text);
  }
}

class CatalogueTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    writeFile(path(), fixture());
    window_ = std::make_unique<CatalogueWindow>();
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    RecordFileTest::TearDown();
  }

  QTableView* table() const { return window_->findChild<QTableView*>("videos"); }
  QLineEdit* findBox() const { return window_->findChild<QLineEdit*>("find"); }
  QString totals() const { return window_->findChild<QLabel*>("totals")->text(); }

  QString cell(int row, int column) const {
    return table()->model()->index(row, column).data().toString();
  }
  // The numbers the table shows, top to bottom.
  std::vector<int> numbers() const {
    std::vector<int> shown;
    for (int row = 0; row < table()->model()->rowCount(); ++row)
      shown.push_back(cell(row, 0).toInt());
    return shown;
  }
  int rowOfNumber(int number) const {
    for (int row = 0; row < table()->model()->rowCount(); ++row) {
      if (cell(row, 0).toInt() == number) return row;
    }
    return -1;
  }
  // The numbers of the rows selected, in the table's order.
  std::vector<int> selectedNumbers() const {
    std::vector<int> selected;
    for (int row = 0; row < table()->model()->rowCount(); ++row) {
      if (table()->selectionModel()->isRowSelected(row, {}))
        selected.push_back(cell(row, 0).toInt());
    }
    return selected;
  }
  void select(std::initializer_list<int> numbersToSelect) {
    table()->setFocus();
    table()->clearSelection();
    bool first = true;
    for (const int number : numbersToSelect) {
      const int row = rowOfNumber(number);
      const QRect place = table()->visualRect(table()->model()->index(row, 1));
      QTest::mouseClick(table()->viewport(), Qt::LeftButton,
                        first ? Qt::NoModifier : Qt::ControlModifier, place.center());
      first = false;
    }
  }
  // A standard shortcut, typed where the focus is.
  // Presses Undo and gives what the message box it opens says; empty when none opens.
  QString undoSaid() {
    QString message;
    const bool shown = inModal([&] { press(QKeySequence::Undo); },
                               [&](QWidget* box) {
                                 message = said(box);
                                 box->close();
                               });
    EXPECT_TRUE(shown);
    return message;
  }

  void press(QKeySequence::StandardKey key) {
    // After a modal window the window is active again once a window manager says so, which
    // the offscreen platform has not.
    if (QApplication::focusWidget() == nullptr) {
      window_->activateWindow();
      within(2000, [] { return QApplication::focusWidget() != nullptr; });
    }
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    const QKeyCombination combination = QKeySequence(key)[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
  }

  std::unique_ptr<CatalogueWindow> window_;
};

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
  select({2});
  press(QKeySequence::Find);
  ASSERT_EQ(QApplication::focusWidget(), findBox());
  QTest::keyClicks(findBox(), "amelie");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
  EXPECT_EQ(totals(), "2 videos of 4 shown, total length 3 hours, 2 minutes");

  auto* yearsTo = window_->findChild<QSpinBox*>("yearsTo");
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
  lengthFrom->setValue(117);  // from 1:57:00
  EXPECT_EQ(numbers(), (std::vector<int>{2}));
  EXPECT_EQ(totals(), "1 video of 4 shown, total length 1 hour, 57 minutes");
  yearsTo->setValue(0);
  lengthFrom->setValue(0);
  findBox()->setText(QString::fromUtf8("CHLOÉ"));
  EXPECT_EQ(numbers(), (std::vector<int>{3}));
}

TEST_F(CatalogueTest, AHeaderSortsItsColumnBothWaysKeepingTheSelection) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({4});
  QHeaderView* header = table()->horizontalHeader();
  const auto clickHeader = [&](int column) {
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };
  clickHeader(1);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 1, 3, 4}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{4}));
  clickHeader(1);
  EXPECT_EQ(numbers(), (std::vector<int>{4, 1, 3, 2}));
  clickHeader(3);
  EXPECT_EQ(numbers(), (std::vector<int>{3, 2, 1, 4}));
  clickHeader(4);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{4}));
  EXPECT_EQ(cell(table()->currentIndex().row(), 1), "BRAZIL");
}

TEST_F(CatalogueTest, ReturnChangesAVideoByTheEntryRulesAndSaysWhatTheyChanged) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({2});
  QString fault, message;
  const InModal changing = [&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Change Video 2");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "ALIEN");
    setBox(dialog, "year", "19x9");
    clickButton(dialog, "&Change");
    // Refused: said in the dialog, which stays.
    fault = dialog->findChild<QLabel*>("fault")->text();
    EXPECT_TRUE(dialog->isVisible());
    setBox(dialog, "year", "1986");
    setBox(dialog, "title", QString(45, 'a'));
    setBox(dialog, "minutes", "75");
    clickButton(dialog, "&Change");
  };
  const InModal told = [&](QWidget* box) {
    message = said(box);
    box->close();
  };
  ASSERT_EQ(inModals([&] { QTest::keyClick(table(), Qt::Key_Return); }, {changing, told}), 2);
  EXPECT_EQ(fault, "Year made: '19x9' is not a valid integer value");
  EXPECT_EQ(message,
            "Video 2 changed. The entry rules changed what was typed: the title cut to 38 bytes, "
            "minutes above 59 stored as 0.\n");
  const std::string changed = recordBytes(std::string(38, 'A'), "BOB", 1, 0, 0, 1986);
  const std::string before = fixture();
  EXPECT_EQ(readFile(path()), recordOf(before, 1) + changed + before.substr(2 * kRecord));
  EXPECT_EQ(readFile(path() + "~"), before);
  EXPECT_EQ(cell(rowOfNumber(2), 1), QString(38, 'A'));
}

TEST_F(CatalogueTest, AChangeKeepsTheBytesOfEveryBoxLeftAsItWas) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({3});  // its title and owner are Latin-1 bytes from another writer
  ASSERT_TRUE(inModal([&] { QTest::keyClick(table(), Qt::Key_Return); },
                      [&](QWidget* dialog) {
                        EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "AMéLIE");
                        setBox(dialog, "year", "1980");
                        clickButton(dialog, "&Change");
                      }));
  const std::string before = fixture();
  EXPECT_EQ(readFile(path()), before.substr(0, 2 * kRecord) +
                                  recordBytes("AM\xE9LIE", "CHLO\xC3\xA9", 1, 0, 5, 1980) +
                                  recordOf(before, 4));
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "Video 3 changed; the file before is kept as videos.dat~");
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
  emit recent->aboutToShow();
  const QList<QAction*> files = recent->actions();
  ASSERT_GE(files.size(), 2);
  EXPECT_EQ(files[0]->text(), "&1 " + QString::fromStdString(path("other.dat")));
  EXPECT_EQ(files[1]->text(), "&2 " + QString::fromStdString(path()));
  files[1]->trigger();
  EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CatalogueTest, DeleteNamesTheVideosBeforeAndUndoBringsTheFileBack) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({1, 3});
  QString question;
  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) {
                        question = said(box);
                        clickButton(box, "Cancel");
                      }));
  EXPECT_EQ(question,
            "Delete 2 videos from videos.dat?\n"
            "1 AMéLIE (ANNA, 2001, 2:02:00)\n3 AMéLIE (CHLOé, 1979, 1:00:05)");
  EXPECT_EQ(readFile(path()), fixture());

  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) { clickButton(box, "&Delete"); }));
  EXPECT_EQ(readFile(path()), recordOf(fixture(), 2) + recordOf(fixture(), 4));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(totals(), "2 videos, total length 4 hours, 19 minutes");
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "2 videos deleted; the file before is kept as videos.dat~");

  press(QKeySequence::Undo);
  EXPECT_EQ(readFile(path()), fixture());
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(window_->announcer()->lastSaid(), "Delete of 2 videos undone");
}

TEST_F(CatalogueTest, UndoLosesNoChangeAnotherProgramMadeSince) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({2});
  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) { clickButton(box, "&Delete"); }));
  // Another program stores a video meanwhile.
  const std::string stored = recordBytes("DUNE", "DAN", 2, 17, 0, 1984);
  const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, stored.data(), stored.size()), static_cast<ssize_t>(stored.size()));
  ::close(fd);
  const std::string now = readFile(path());
  const QString message = undoSaid();
  EXPECT_TRUE(message.startsWith("The last change could not be undone; nothing was changed.\n"))
      << message.toStdString();
  EXPECT_EQ(readFile(path()), now);
}

// Another program's change and its undo leave the catalogue's new file at the name again, but
// its backup is that program's: Ctrl+Z would bring back the undone change, so it refuses.
TEST_F(CatalogueTest, UndoNeverBringsBackAnotherProgramsChange) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({2});
  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) { clickButton(box, "&Delete"); }));
  const std::string deleted = readFile(path());
  {
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void* bytes) {
      if (index == 0) std::memcpy(bytes, recordBytes("DUNE", "DAN").data(), kRecord);
      return true;
    }));
  }
  ASSERT_TRUE(restoreBackup(path().c_str()));
  ASSERT_EQ(readFile(path()), deleted);
  const std::string backup = readFile(path("videos.dat~"));
  const QString message = undoSaid();
  EXPECT_TRUE(message.startsWith("The last change could not be undone; nothing was changed.\n"))
      << message.toStdString();
  EXPECT_EQ(readFile(path()), deleted);
  EXPECT_EQ(readFile(path("videos.dat~")), backup);
}

TEST_F(CatalogueTest, AChangeFromOutsideShowsWithinASecondKeepingTheSearchAndTheSelection) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  findBox()->setText("am");
  select({3});
  // Another program deletes video 2, as the companion does.
  {
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void*) { return index != 1; }));
  }
  EXPECT_TRUE(within(1000, [&] { return numbers() == std::vector<int>{1, 2}; }));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{2}));  // the same video, moved up
  EXPECT_EQ(cell(rowOfNumber(2), 2), "CHLOé");
  EXPECT_EQ(findBox()->text(), "am");
  EXPECT_EQ(totals(), "2 videos of 3 shown, total length 3 hours, 2 minutes");
  // And stores one.
  const std::string stored = recordBytes("AMADEUS", "DAN", 2, 40, 0, 1984);
  const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, stored.data(), stored.size()), static_cast<ssize_t>(stored.size()));
  ::close(fd);
  EXPECT_TRUE(within(1000, [&] { return numbers() == std::vector<int>{1, 2, 4}; }));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{2}));
}

TEST_F(CatalogueTest, AVideoChangedMeanwhileByAnotherProgramIsNotDeleted) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({1});
  QString message;
  const InModal asked = [&](QWidget* box) {
    // While the question is up, another program changes video 1, and the file is read again.
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void* bytes) {
      if (index == 0) std::memcpy(bytes, recordBytes("DUNE", "DAN").data(), kRecord);
      return true;
    }));
    QTest::qWait(600);
    clickButton(box, "&Delete");
  };
  const InModal refused = [&](QWidget* warning) {
    message = said(warning);
    warning->close();
  };
  ASSERT_EQ(inModals([&] { press(QKeySequence::Delete); }, {asked, refused}), 2);
  const std::string outside = readFile(path());
  EXPECT_EQ(outside.substr(0, kRecord), recordBytes("DUNE", "DAN"));
  EXPECT_EQ(outside.size(), 4 * kRecord);
  EXPECT_TRUE(message.startsWith("Nothing was changed.\n")) << message.toStdString();
  EXPECT_NE(message.indexOf("was changed by another program since it was read"), -1);
  EXPECT_EQ(cell(0, 1), "DUNE");
}

TEST_F(CatalogueTest, AddStoresANewVideoByTheEntryRules) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  ASSERT_TRUE(inModal([&] { press(QKeySequence::New); },
                      [&](QWidget* dialog) {
                        EXPECT_EQ(dialog->windowTitle(), "Add Video");
                        setBox(dialog, "title", QString::fromUtf8("Zoë's day"));
                        setBox(dialog, "owner", "dan");
                        setBox(dialog, "year", "2020");
                        setBox(dialog, "hours", "1");
                        setBox(dialog, "minutes", "5");
                        setBox(dialog, "seconds", "9");
                        clickButton(dialog, "&Add");
                      }));
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("ZO\xC3\xAB'S DAY", "DAN", 1, 5, 9, 2020));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{5}));
  EXPECT_EQ(readFile(path() + "~"), fixture());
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
      {path("notes.txt"), "not a video records file"},
      {path("missing.dat"), "No such file or directory"},
      {path("folder"), "Is a directory"},
  };
  for (const Case& c : cases) {
    QString message;
    bool opened = true;
    ASSERT_TRUE(inModal([&] { opened = window_->openFile(QString::fromStdString(c.path)); },
                        [&](QWidget* box) {
                          message = said(box);
                          box->close();
                        }));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(message.startsWith("The file could not be opened.\n")) << message.toStdString();
    EXPECT_NE(message.indexOf(c.reason, 0, Qt::CaseInsensitive), -1) << message.toStdString();
    EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  // Open Recent's settings in a folder of this run's own: tests run side by side.
  std::string settings = ::testing::TempDir() + "catalogue-settings-XXXXXX";
  if (::mkdtemp(settings.data()) == nullptr) return 2;
  setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setOrganizationName("video-records");
  QApplication::setApplicationName("video-records-catalogue");
  Announcer::installRole();
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(settings);
  return status;
}
