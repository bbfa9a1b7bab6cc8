// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The catalogue driven as a user drives it, on Qt's offscreen platform: keys, clicks and the
// boxes of its dialogs; checked by what the table, the status bar and the messages show and by
// the bytes of the file and its backup.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_window.h"
#include "catalogue/statistics_window.h"
#include "cli/import/import_file.h"
#include "session/announcer.h"
#include "storage/file/record_file_rewrite.h"
#include "tests/storage/record_files.h"

// Runs the whole catalogue window against real files: a helper layer first, then the fixture class
// CatalogueTest, the tests and the program's main. Each test gets a fresh file of four known
// records and a fresh window, acts through keys, clicks or the window's own calls, and compares
// both the screen and the file's bytes. Calls that open a modal window block until it closes, so
// they go through inModals, whose timer hands each window to a handler meanwhile. main prepares
// the platform and the settings folder before QApplication exists, as both are read from the
// environment.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo by the namespace of its argument, so the function above has to be in
// the one QString lives in; with it a failed comparison prints the text instead of a list of
// characters.
QT_END_NAMESPACE

namespace {

using namespace record_files;

// Four videos whose number is their place in the file. Their details matter to the tests: 1 and 3
// share a title, written once in UTF-8 and once with a Latin-1 byte, 2 and 3 share the year 1979,
// and the owners of 1 and 4 differ only in case. The lengths add up to 7:21:05. Changing a value
// here changes expected orders, totals and percentages all over the file.
std::string fixture() {
  return recordBytes("AM\xC3\xA9LIE", "ANNA", 2, 2, 0, 2001) +
         recordBytes("ALIEN", "BOB", 1, 57, 0, 1979) +
         recordBytes("AM\xE9LIE", "CHLO\xC3\xA9", 1, 0, 5, 1979) +  // from a Latin-1 writer
         recordBytes("BRAZIL", "anna", 2, 22, 0, 1985);
}

// Takes the number as the window shows it, from 1: number 2 gives the bytes from kRecord up to 2 *
// kRecord.
std::string recordOf(const std::string& bytes, int number) {
  return bytes.substr(static_cast<std::size_t>(number - 1) * kRecord, kRecord);
}

// What a message box says: its text, then its details.
QString said(QWidget* modal) {
  // A modal window that is not a QMessageBox gives a null pointer here and so an empty text, which
  // lets inModals call this for windows of any kind.
  auto* box = qobject_cast<QMessageBox*>(modal);
  return box == nullptr ? QString() : box->text() + "\n" + box->informativeText();
}

// Runs `act`, which brings up modal windows one after another and returns once they are gone,
// and the next of `then` in each once it is up; each must close its window. Returns how many came.
using InModal = std::function<void(QWidget*)>;
// The act blocks in the modal window's own event loop, and the timer fires in that loop, which is
// how the handlers get their turn. Without it nothing would press a button and the act would not
// return.
int inModals(const std::function<void()>& act, const std::vector<InModal>& then) {
  // A modal window already up before the act is not counted as one that the act brought.
  QWidget* const before = QApplication::activeModalWidget();
  QWidget* last = nullptr;
  std::size_t came = 0;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // A window is handed over once and only when visible. `last` keeps the next tick, 5 ms later,
    // from giving the same window to the following handler while it is still closing.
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
  // Returns after the last modal window has gone; the timer is then stopped, so no handler runs
  // outside the act.
  act();
  poll.stop();
  return static_cast<int>(came);
}

bool inModal(const std::function<void()>& act, const InModal& then) {
  // Demands exactly one window: none gives false, and a second one is reported as a failure inside
  // inModals.
  return inModals(act, {then}) == 1;
}

// Lets the event loop run until `done`, for at most `ms`.
bool within(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  // The condition is asked before any waiting, so something already true costs no time, and it is
  // asked once more after the last wait before the deadline counts.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

void clickButton(QWidget* modal, const QString& text) {
  for (QPushButton* button : modal->findChildren<QPushButton*>()) {
    // The text is the button's label with its mnemonic mark, such as "&Change", and must match in
    // full. Clicking a disabled button has no effect and is not reported here.
    if (button->text() == text) return QTest::mouseClick(button, Qt::LeftButton);
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  // Closes the window so that the call waiting for it returns and the test ends with the failure
  // instead of hanging.
  modal->close();
}

void setBox(QWidget* dialog, const char* name, const QString& text) {
  auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
  ASSERT_NE(box, nullptr) << name;
  // With everything selected, what is typed or inserted replaces the old text. An empty text types
  // nothing and so leaves the box as it was.
  box->selectAll();
  // QTest types ASCII only; anything else comes in as an input method would bring it.
  bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    QTest::keyClicks(box, text);
  } else {
    box->insert(text);
  }
}

// Types the six boxes of a video's dialog: title, owner, year, hours, minutes, seconds.
void typeVideo(QWidget* dialog, const std::array<QString, 6>& texts) {
  // The order has to match the order of `texts`, as the two are paired by index; the words are the
  // object names of the dialog's boxes.
  const char* const boxes[] = {"title", "owner", "year", "hours", "minutes", "seconds"};
  for (std::size_t i = 0; i < texts.size(); ++i) setBox(dialog, boxes[i], texts[i]);
}

// Gives each test its own file and its own window, and the ways to read the window as a user sees
// it. The widgets are found by object name, so renaming one in the window makes the lookups here
// return null.
class CatalogueTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    // Written before the window exists and after the base class has set up, whose path() and
    // writeFile() it uses. The window starts without the file: each test opens it itself.
    writeFile(path(), fixture());
    window_ = std::make_unique<CatalogueWindow>();
    window_->show();
    window_->activateWindow();
    // Keys go to the widget with the focus, and there is one only in an active window, so a test
    // that went on without it would fail in confusing ways.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    // The window goes first, so that it no longer watches or shows the file when the base class
    // clears up.
    window_.reset();
    RecordFileTest::TearDown();
  }

  QTableView* table() const { return window_->findChild<QTableView*>("videos"); }
  QLineEdit* findBox() const { return window_->findChild<QLineEdit*>("find"); }
  QString totals() const { return window_->findChild<QLabel*>("totals")->text(); }

  // Row and column are places in the table as sorted and filtered now, not in the file; column 0
  // holds the video's number.
  QString cell(int row, int column) const {
    return table()->model()->index(row, column).data().toString();
  }
  // The numbers the table shows, top to bottom.
  std::vector<int> numbers() const {
    // Read from the model, so rows scrolled out of view are included and rows hidden by the search
    // are not.
    std::vector<int> shown;
    for (int row = 0; row < table()->model()->rowCount(); ++row)
      shown.push_back(cell(row, 0).toInt());
    return shown;
  }
  int rowOfNumber(int number) const {
    for (int row = 0; row < table()->model()->rowCount(); ++row) {
      if (cell(row, 0).toInt() == number) return row;
    }
    // Also the answer for a video that exists but is hidden by the search or the ranges.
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
  // Selects by clicking, as a user does, so the window's reactions to a new selection run too. The
  // numbers must be in rows that are shown, since a click needs a place on the screen.
  void select(std::initializer_list<int> numbersToSelect) {
    table()->setFocus();
    table()->clearSelection();
    bool first = true;
    for (const int number : numbersToSelect) {
      const int row = rowOfNumber(number);
      const QRect place = table()->visualRect(table()->model()->index(row, 1));
      // The first click stands alone and the others hold Ctrl, so each adds its row; a plain click
      // would drop the rows selected before.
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
    // A missing box is a failure in its own right, not just an empty text for the caller to
    // compare.
    EXPECT_TRUE(shown);
    return message;
  }

  void press(QKeySequence::StandardKey key) {
    // After a modal window the window is active again once a window manager says so, which
    // the offscreen platform has not.
    if (QApplication::focusWidget() == nullptr) {
      // Without a focused widget there is nothing to send the key to, so the window is activated
      // by hand and the focus waited for, up to two seconds.
      window_->activateWindow();
      within(2000, [] { return QApplication::focusWidget() != nullptr; });
    }
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // A standard key may have several bindings on a platform; this takes the primary one and its
    // first combination, Ctrl+Z for Undo on Linux.
    const QKeyCombination combination = QKeySequence(key)[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
  }

  // The action of the menu bar whose text, without its '&', begins with `text`.
  QAction* action(const QString& text) const {
    // Goes one submenu deep, which is enough for Sort By's entries. The first match in menu order
    // wins, so a short text can find an earlier action than the one meant.
    for (QAction* top : window_->menuBar()->actions()) {
      if (top->menu() == nullptr) continue;
      for (QAction* item : top->menu()->actions()) {
        if (item->menu() != nullptr) {
          for (QAction* inner : item->menu()->actions()) {
            // text() returns a copy, so removing the mark leaves the action alone. Matching only
            // the beginning lets "Undo" also find "Undo Change of 3 videos".
            if (inner->text().remove('&').startsWith(text)) return inner;
          }
        }
        if (item->text().remove('&').startsWith(text)) return item;
      }
    }
    // Callers use the result at once, so a text that matches nothing ends the test program instead
    // of failing one check.
    return nullptr;
  }
  QString message() const {
    auto* bar = window_->findChild<QWidget*>("messageBar");
    // The bar's visibility decides, not the label, whose text may outlast the bar; an empty result
    // therefore means that no message is shown.
    return bar->isVisible() ? window_->findChild<QLabel*>("message")->text() : QString();
  }

  // Held by pointer so that TearDown can destroy it early and a test can put a second window in
  // its place to play the next start.
  std::unique_ptr<CatalogueWindow> window_;
};

TEST_F(CatalogueTest, OpensTheFileAsATableWithItsNumbersAndTotals) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
  const QStringList headers = {"No.", "Title", "Owner", "Length", "Year"};
  for (int column = 0; column < 5; ++column) {
    // The model is asked, not the header widget, so the texts do not depend on the columns'
    // widths.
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
  // The lengths add up to 7:21:05; the status bar stops at the minutes.
  EXPECT_EQ(totals(), "4 videos, total length 7 hours, 21 minutes");
  // Opening must not write: not even the Latin-1 byte of video 3 is turned into UTF-8 on the disk.
  EXPECT_EQ(readFile(path()), fixture());
}

TEST_F(CatalogueTest, FindNarrowsTheRowsAsOneTypesIgnoringCaseAndAccentsWithinTheRanges) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({2});
  press(QKeySequence::Find);
  ASSERT_EQ(QApplication::focusWidget(), findBox());
  // Typed key by key, so the rows are narrowed with each letter. Plain e finds both é, the UTF-8
  // one and the one read from Latin-1.
  QTest::keyClicks(findBox(), "amelie");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3}));
  EXPECT_EQ(totals(), "2 videos of 4 shown, total length 3 hours, 2 minutes");

  auto* yearsTo = window_->findChild<QSpinBox*>("yearsTo");
  yearsTo->setValue(1980);
  // Video 1 still matches the text but is from 2001, so the two filters are joined by "and".
  EXPECT_EQ(numbers(), (std::vector<int>{3}));
  QTest::keyClick(findBox(), Qt::Key_Escape);  // the text goes, the range stays
  EXPECT_EQ(findBox()->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), table());
  // Without the text only the year range is left, which lets both videos of 1979 through.
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3}));
  // The video selected before the search hid it is the selected and current one again.
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{2}));
  EXPECT_EQ(cell(table()->currentIndex().row(), 0), "2");
  auto* lengthFrom = window_->findChild<QSpinBox*>("lengthFrom");
  // Only the lower end is set; the limit itself is inside the range, as 117 minutes are exactly
  // video 2's length.
  lengthFrom->setValue(117);  // from 1:57:00
  EXPECT_EQ(numbers(), (std::vector<int>{2}));
  EXPECT_EQ(totals(), "1 video of 4 shown, total length 1 hour, 57 minutes");
  yearsTo->setValue(0);
  lengthFrom->setValue(0);
  findBox()->setText(QString::fromUtf8("CHLOÉ"));
  // A search in capitals with an accent finds the owner stored as CHLOé, so case is ignored beyond
  // ASCII as well.
  EXPECT_EQ(numbers(), (std::vector<int>{3}));
}

TEST_F(CatalogueTest, AHeaderSortsItsColumnBothWaysKeepingTheSelection) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({4});
  QHeaderView* header = table()->horizontalHeader();
  const auto clickHeader = [&](int column) {
    // The position is that of the section in the header's viewport, so the click would land right
    // even if the table were scrolled sideways.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };
  clickHeader(1);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 1, 3, 4}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{4}));
  clickHeader(1);
  // Videos 1 and 3 have equal titles and keep the file's order in both directions; only the
  // different titles change places.
  EXPECT_EQ(numbers(), (std::vector<int>{4, 1, 3, 2}));
  clickHeader(3);
  EXPECT_EQ(numbers(), (std::vector<int>{3, 2, 1, 4}));
  clickHeader(4);
  // Year, ascending: the two of 1979 in the file's order, then 1985 and 2001. The direction starts
  // anew with each new column.
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{4}));
  // The current row follows its video through all the sorts, not only the selection, so the keys
  // go on from there.
  EXPECT_EQ(cell(table()->currentIndex().row(), 1), "BRAZIL");
}

TEST_F(CatalogueTest, ReturnChangesAVideoByTheEntryRulesAndSaysWhatTheyChanged) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({2});
  QString fault, message;
  // Stays in the same dialog for two attempts: the first Change is refused and leaves it open, the
  // second succeeds. Everything else in the dialog comes from video 2.
  const InModal changing = [&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Change Video 2");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "ALIEN");
    setBox(dialog, "year", "19x9");
    clickButton(dialog, "&Change");
    // Refused: said in the dialog, which stays.
    fault = dialog->findChild<QLabel*>("fault")->text();
    EXPECT_TRUE(dialog->isVisible());
    setBox(dialog, "year", "1986");
    // Typed in small letters and seven too long, to meet two rules at once: the title is stored in
    // capitals and cut to 38 bytes.
    setBox(dialog, "title", QString(45, 'a'));
    setBox(dialog, "minutes", "75");
    clickButton(dialog, "&Change");
  };
  const InModal told = [&](QWidget* box) {
    message = said(box);
    box->close();
  };
  // Two windows are due, the dialog and then the box that tells what the rules changed; fewer
  // would mean that the change was made silently.
  ASSERT_EQ(inModals([&] { QTest::keyClick(table(), Qt::Key_Return); }, {changing, told}), 2);
  EXPECT_EQ(fault, "Year made: '19x9' is not a valid integer value");
  EXPECT_EQ(message,
            "Video 2 changed. The entry rules changed what was typed: the title cut to 38 bytes, "
            "minutes above 59 stored as 0.\n");
  // The hour of the old 1:57:00 stays, and the 75 minutes became 0, so the length is 1:00:00.
  const std::string changed = recordBytes(std::string(38, 'A'), "BOB", 1, 0, 0, 1986);
  const std::string before = fixture();
  // The records on either side of video 2 must come through unchanged: number 1 before it, and
  // from byte 2 * kRecord on numbers 3 and 4 after it.
  EXPECT_EQ(readFile(path()), recordOf(before, 1) + changed + before.substr(2 * kRecord));
  // The file as it was is kept next to it under the same name with a tilde.
  EXPECT_EQ(readFile(path() + "~"), before);
  EXPECT_EQ(cell(rowOfNumber(2), 1), QString(38, 'A'));
}

TEST_F(CatalogueTest, AChangeKeepsTheBytesOfEveryBoxLeftAsItWas) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({3});  // its title and owner are Latin-1 bytes from another writer
  ASSERT_TRUE(inModal([&] { QTest::keyClick(table(), Qt::Key_Return); },
                      [&](QWidget* dialog) {
                        // The Latin-1 byte is shown as é, so writing the box's text back would
                        // store two UTF-8 bytes instead of one.
                        EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "AMéLIE");
                        // Only the year is touched; title, owner and length must come from the old
                        // record, not from the boxes' text.
                        setBox(dialog, "year", "1980");
                        clickButton(dialog, "&Change");
                      }));
  const std::string before = fixture();
  // The title still has the single byte E9 and the owner its small é, neither re-encoded nor put
  // in capitals.
  EXPECT_EQ(readFile(path()), before.substr(0, 2 * kRecord) +
                                  recordBytes("AM\xE9LIE", "CHLO\xC3\xA9", 1, 0, 5, 1980) +
                                  recordOf(before, 4));
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "Video 3 changed; the file before is kept as videos.dat~");
}

TEST_F(CatalogueTest, OpenRecentListsTheFilesOpenedLastAndOpensThem) {
  // A second collection with a single video, so that the table's numbers tell which of the two
  // files is open.
  writeFile(path("other.dat"), recordBytes("DUNE", "DAN"));
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path("other.dat"))));
  EXPECT_EQ(numbers(), (std::vector<int>{1}));
  QMenu* recent = nullptr;
  for (QMenu* menu : window_->findChildren<QMenu*>()) {
    if (menu->title() == "Open &Recent") recent = menu;
  }
  ASSERT_NE(recent, nullptr);
  // No popup is shown: the signal alone stands for the user opening the menu, whose entries are
  // read right after it.
  emit recent->aboutToShow();
  const QList<QAction*> files = recent->actions();
  // At least two, not exactly two, as the settings are shared by all tests of a run and earlier
  // files may be listed as well.
  ASSERT_GE(files.size(), 2);
  EXPECT_EQ(files[0]->text(), "&1 " + QString::fromStdString(path("other.dat")));
  EXPECT_EQ(files[1]->text(), "&2 " + QString::fromStdString(path()));
  // Triggered through the menu's action, not through openFile, to prove that the entry is bound to
  // its own path.
  files[1]->trigger();
  EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CatalogueTest, DeleteNamesTheVideosBeforeAndUndoBringsTheFileBack) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({1, 3});
  QString question;
  // First the question is cancelled, which has to leave the file alone, then it is asked again and
  // confirmed.
  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) {
                        question = said(box);
                        clickButton(box, "Cancel");
                      }));
  // Names each video with owner, year and length, so the user can tell the two AMéLIE apart before
  // they go.
  EXPECT_EQ(question,
            "Delete 2 videos from videos.dat?\n"
            "1 AMéLIE (ANNA, 2001, 2:02:00)\n3 AMéLIE (CHLOé, 1979, 1:00:05)");
  EXPECT_EQ(readFile(path()), fixture());

  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) { clickButton(box, "&Delete"); }));
  EXPECT_EQ(readFile(path()), recordOf(fixture(), 2) + recordOf(fixture(), 4));
  // The two left, formerly 2 and 4, are now 1 and 2, as a number is only a place in the file.
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
  // 1:57:00 + 2:22:00 = 4:19:00.
  EXPECT_EQ(totals(), "2 videos, total length 4 hours, 19 minutes");
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "2 videos deleted; the file before is kept as videos.dat~");

  press(QKeySequence::Undo);
  // The bytes come back exactly and at their old places, between the videos that stayed.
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
  // Opened after the delete, so that the video is added to the file now at the name. O_APPEND puts
  // it at the end whatever its size is.
  const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, stored.data(), stored.size()), static_cast<ssize_t>(stored.size()));
  ::close(fd);
  // Taken with the other program's video in it; the refused undo has to leave exactly these bytes.
  const std::string now = readFile(path());
  const QString message = undoSaid();
  // Undoing would mean putting back a file without DUNE, so the window refuses and says that
  // nothing was changed.
  EXPECT_TRUE(message.startsWith("Delete of 1 video could not be undone; nothing was changed.\n"))
      << message.toStdString();
  EXPECT_EQ(readFile(path()), now);
}

// Another program's change and its undo leave the catalogue's new file at the name again, with
// that program's file as NAME~: Ctrl+Z puts back the videos as they were before the catalogue's
// change, never the backup, so that the undone change does not come back.
TEST_F(CatalogueTest, UndoNeverBringsBackAnotherProgramsChange) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({2});
  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) { clickButton(box, "&Delete"); }));
  // The catalogue's own result of three records, kept to compare with what stands at the name and
  // as the backup later.
  const std::string deleted = readFile(path());
  {
    // The inner block ends the rewrite's life before restoreBackup works on the same file.
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    // The callback is given each record with its index from 0 and may change the bytes in place;
    // returning true keeps the record.
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void* bytes) {
      if (index == 0) std::memcpy(bytes, recordBytes("DUNE", "DAN").data(), kRecord);
      return true;
    }));
  }
  ASSERT_TRUE(restoreBackup(path().c_str()));
  // A check of the set-up: the other program's change is undone and the name holds the catalogue's
  // result again, so Undo has its normal starting point.
  ASSERT_EQ(readFile(path()), deleted);
  press(QKeySequence::Undo);
  EXPECT_EQ(readFile(path()), fixture());
  // The backup now holds the state before the undo and no longer the DUNE version, so that version
  // cannot come back from there either.
  EXPECT_EQ(readFile(path("videos.dat~")), deleted);
  EXPECT_EQ(window_->announcer()->lastSaid(), "Delete of 1 video undone");
}

TEST_F(CatalogueTest, AChangeFromOutsideShowsWithinASecondKeepingTheSearchAndTheSelection) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // The search leaves only the two AMéLIE, videos 1 and 3, so the deleted video is one that is not
  // on the screen.
  findBox()->setText("am");
  select({3});
  // Another program deletes video 2, as the companion does.
  {
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    // Index 1 is video 2, as the index counts from 0; returning false drops the record.
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void*) { return index != 1; }));
  }
  // Nothing tells the window about the change; it has to notice the file by itself, and the old
  // video 3 then shows as 2.
  EXPECT_TRUE(within(1000, [&] { return numbers() == std::vector<int>{1, 2}; }));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{2}));  // the same video, moved up
  EXPECT_EQ(cell(rowOfNumber(2), 2), "CHLOé");
  EXPECT_EQ(findBox()->text(), "am");
  // 3:02:05 in all, as before, but now out of three videos.
  EXPECT_EQ(totals(), "2 videos of 3 shown, total length 3 hours, 2 minutes");
  // And stores one.
  const std::string stored = recordBytes("AMADEUS", "DAN", 2, 40, 0, 1984);
  // Appending adds to the file in place, while the rewrite above went through RecordFileRewrite;
  // both ways of changing a file have to be noticed.
  const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, stored.data(), stored.size()), static_cast<ssize_t>(stored.size()));
  ::close(fd);
  // The file now holds AMéLIE, AMéLIE, BRAZIL and AMADEUS; BRAZIL, number 3, does not match the
  // search.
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
    // The new bytes take the place of video 1 and the count stays at four, so only the record's
    // content can tell that this is no longer the video in question.
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void* bytes) {
      if (index == 0) std::memcpy(bytes, recordBytes("DUNE", "DAN").data(), kRecord);
      return true;
    }));
    QTest::qWait(600);
    // Confirmed after the file has changed under the question: number 1 still exists but is
    // another video than the one the question named.
    clickButton(box, "&Delete");
  };
  const InModal refused = [&](QWidget* warning) {
    message = said(warning);
    warning->close();
  };
  // The question and then the warning; a delete that went through would bring only the first.
  ASSERT_EQ(inModals([&] { press(QKeySequence::Delete); }, {asked, refused}), 2);
  const std::string outside = readFile(path());
  // The other program's video is still there, and with four records in the file no other one was
  // deleted in its stead.
  EXPECT_EQ(outside.substr(0, kRecord), recordBytes("DUNE", "DAN"));
  EXPECT_EQ(outside.size(), 4 * kRecord);
  EXPECT_TRUE(message.startsWith("Nothing was changed.\n")) << message.toStdString();
  EXPECT_NE(message.indexOf("was changed by another program since it was read"), -1);
  EXPECT_EQ(cell(0, 1), "DUNE");
}

TEST_F(CatalogueTest, AddStoresANewVideoByTheEntryRules) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  ASSERT_TRUE(
      inModal([&] { press(QKeySequence::New); },
              [&](QWidget* dialog) {
                EXPECT_EQ(dialog->windowTitle(), "Add Video");
                // The title has a letter outside ASCII, so setBox inserts it instead of typing;
                // the other boxes are typed key by key.
                typeVideo(dialog, {QString::fromUtf8("Zoë's day"), "dan", "2020", "1", "5", "9"});
                clickButton(dialog, "&Add");
              }));
  // Capitals are made of the ASCII letters only: ë stays as it is, in UTF-8. The minutes and
  // seconds 5 and 9 need no leading zero.
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("ZO\xC3\xAB'S DAY", "DAN", 1, 5, 9, 2020));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  // The new video is at the end of the file and selected, so the user sees where it went.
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
  // Three ways to fail: a readable file with other content, a missing name and a folder. The first
  // reason is the program's own, the other two are the system's words.
  const Case cases[] = {
      {path("notes.txt"), "this is not a video collection"},
      {path("missing.dat"), "No such file or directory"},
      {path("folder"), "Is a directory"},
  };
  for (const Case& c : cases) {
    QString message;
    // True at first, so the check proves that openFile returned false and did not just leave the
    // variable alone.
    bool opened = true;
    ASSERT_TRUE(inModal([&] { opened = window_->openFile(QString::fromStdString(c.path)); },
                        [&](QWidget* box) {
                          message = said(box);
                          box->close();
                        }));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(message.startsWith("The file could not be opened.\n")) << message.toStdString();
    EXPECT_NE(message.indexOf(c.reason, 0, Qt::CaseInsensitive), -1) << message.toStdString();
    // The title and the rows are those of the collection opened before: a failed open must not
    // leave the window half changed.
    EXPECT_EQ(window_->windowTitle(), "videos.dat – Video Records Catalogue");
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  }
}

TEST_F(CatalogueTest, ChangeVideosSetsTheFieldsGivenOnEverySelectedOneAsOneStepToUndoAndRedo) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Video 3 is left out on purpose, so that the expected file has an untouched record in the midst
  // of changed ones.
  select({1, 2, 4});
  EXPECT_EQ(action("Change 3 Videos")->isEnabled(), true);
  ASSERT_TRUE(inModal([&] { QTest::keyClick(table(), Qt::Key_Return); },
                      [&](QWidget* dialog) {
                        EXPECT_EQ(dialog->windowTitle(), "Change 3 Videos");
                        // The selected videos have different titles, and the box starts empty.
                        // Left empty, it changes nothing: every title is kept.
                        EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "");
                        setBox(dialog, "owner", "zed");
                        setBox(dialog, "year", "1999");
                        clickButton(dialog, "&Change");
                      }));
  const std::string before = fixture();
  // Owner and year are the same in all three, while title and length stay each video's own.
  const std::string changed = recordBytes("AM\xC3\xA9LIE", "ZED", 2, 2, 0, 1999) +
                              recordBytes("ALIEN", "ZED", 1, 57, 0, 1999) + recordOf(before, 3) +
                              recordBytes("BRAZIL", "ZED", 2, 22, 0, 1999);
  EXPECT_EQ(readFile(path()), changed);
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "3 videos changed; the file before is kept as videos.dat~");
  // One step, named in the Edit menu both ways.
  EXPECT_EQ(action("Undo")->text(), "&Undo Change of 3 videos");
  // A new change leaves nothing to redo; after Undo the two actions swap, as there is just this
  // one step.
  EXPECT_FALSE(action("Redo")->isEnabled());
  press(QKeySequence::Undo);
  EXPECT_EQ(readFile(path()), before);
  EXPECT_EQ(action("Redo")->text(), "&Redo Change of 3 videos");
  EXPECT_FALSE(action("Undo")->isEnabled());
  // Sent as Ctrl+Shift+Z itself and not as the standard Redo key, so this very combination has to
  // work.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  // Redo gives the same bytes as the change did, without asking again.
  EXPECT_EQ(readFile(path()), changed);
  EXPECT_EQ(window_->announcer()->lastSaid(), "Change of 3 videos made again");
  EXPECT_EQ(cell(rowOfNumber(4), 2), "ZED");
}

TEST_F(CatalogueTest, AFailedAddKeepsItsDialogWithWhatWasTyped) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // A full disk, for the new file of five records: room for two.
  std::signal(SIGXFSZ, SIG_IGN);
  // The old limits are kept to be put back, as they hold for the whole process and would otherwise
  // reach the tests after this one.
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  // Only the soft limit is lowered; the hard one stays, which lets the process raise the soft one
  // again without privileges.
  rlimit small = before;
  small.rlim_cur = 2 * kRecord;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG; otherwise the signal would end
  // the test program.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QString fault;
  bool stillOpen = false;
  ASSERT_TRUE(inModal([&] { press(QKeySequence::New); },
                      [&](QWidget* dialog) {
                        typeVideo(dialog, {"Dune", "dan", "1984", "2", "17", "0"});
                        clickButton(dialog, "&Add");
                        // Noted here and checked later, because the second click closes the
                        // dialog.
                        stillOpen = dialog->isVisible();
                        fault = dialog->findChild<QLabel*>("fault")->text();
                        EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "Dune");
                        ::setrlimit(RLIMIT_FSIZE, &before);
                        // The same click again, with no retyping: what is stored proves that all
                        // six boxes kept their text.
                        clickButton(dialog, "&Add");  // room again: stored
                      }));
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(fault.startsWith("Nothing was changed: ")) << fault.toStdString();
  EXPECT_NE(fault.indexOf("File too large"), -1) << fault.toStdString();
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("DUNE", "DAN", 2, 17, 0, 1984));
  // Only the successful attempt is a step to undo, and it names the video by its new number, 4 + 1
  // = 5.
  EXPECT_EQ(action("Undo")->text(), "&Undo Add of Video 5");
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
  // The cases leave nothing at the name, or something that is not a plain collection file. Opening
  // a FIFO without a writer can block and reading /dev/zero does not end, so the window has to get
  // past both without hanging.
  const Case cases[] = {
      {"moved away", [&] { ::rename(path().c_str(), moved.c_str()); }, "is no longer there"},
      {"a FIFO", [&] { ::mkfifo(path().c_str(), 0600); }, "can no longer be read"},
      {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", path().c_str()), 0); },
       "can no longer be read"},
      {"a text", [&] { writeFile(path(), "Title,Owner\nAlien,Bob\n"); },
       "this is not a video collection"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path());
    if (std::filesystem::exists(moved)) std::filesystem::remove(moved);
    // A sound copy kept aside, needed after the loop to put the collection back.
    writeFile(moved, fixture());
    c.make();
    // Up to two seconds, since the window finds out by itself; the last message is added to the
    // failure to show what came instead.
    EXPECT_TRUE(within(2000, [&] { return message().contains(c.said); }))
        << c.what << ": " << message().toStdString();
    // The bar's words are also what the announcer said last, so a screen reader's user learns the
    // same.
    EXPECT_EQ(window_->announcer()->lastSaid(), message()) << c.what;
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
  const bool madeImmutable = std::system(immutable.c_str()) == 0;
  // Used when the flag could not be set. Taking away the write permission does not stop root,
  // which is why the flag is tried first.
  if (!madeImmutable) ::chmod(path().c_str(), 0444);
  // Makes sure of the set-up: if the file could still be written, the checks below would test
  // nothing.
  ASSERT_NE(::access(path().c_str(), W_OK), 0);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(window_->windowTitle(), "videos.dat (read-only) – Video Records Catalogue");
  EXPECT_TRUE(window_->findChild<QLabel*>("readOnly")->isVisible());
  EXPECT_EQ(message(),
            "videos.dat is read-only: its videos can be searched and shown, not changed.");
  // The names are beginnings of the menu texts, and action() has to find each of them, so the
  // actions stay in the menu, only disabled.
  for (const char* name : {"Add Video", "Change Video", "Delete Videos", "Undo", "Redo"}) {
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  }
  select({1});
  // The key goes to the table itself, past the disabled menu action; a question would block this
  // call, as no handler is waiting for one.
  QTest::keyClick(table(), Qt::Key_Delete);  // nothing is asked, nothing changes
  EXPECT_EQ(readFile(path()), fixture());
  if (madeImmutable) {
    // The flag also stops root from removing the file, so it has to be taken off before the
    // clean-up.
    EXPECT_EQ(std::system(("chattr -i '" + path() + "'").c_str()), 0);
  }
}

TEST_F(CatalogueTest, SortByFromTheMenuShowsTheTopOfTheListAndTheKeysGoBetweenSearchAndTable) {
  std::string many;
  // Equal titles, owners and lengths, so that only the year and the number can order the list:
  // video 1 is from 1950 and video 80 from 2029.
  for (int year = 1950; year < 2030; ++year) many += recordBytes("FILM", "ANNA", 1, 30, 0, year);
  writeFile(path(), many);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  window_->resize(600, 300);
  select({1});
  action("Descending")->trigger();
  // Descending alone turns the order by number round, as no column has been chosen yet.
  EXPECT_EQ(numbers().front(), 80);
  action("Year")->trigger();
  EXPECT_TRUE(action("Year")->isChecked());
  EXPECT_EQ(cell(0, 4), "2029");
  // The newest in view, not the selected one, also once the table has laid out its rows.
  QTest::qWait(50);
  EXPECT_EQ(table()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{1}));
  QTest::keyClick(table(), Qt::Key_3, Qt::ControlModifier);  // by owner
  // Ctrl+3 is the third column, Owner; a new key from the keyboard keeps the direction, unlike a
  // click on another header.
  EXPECT_TRUE(action("Owner")->isChecked());
  EXPECT_TRUE(action("Descending")->isChecked());

  press(QKeySequence::Find);
  QTest::keyClicks(findBox(), "film");
  // Down leaves the search for the table and keeps the text; Escape in the table leads back to the
  // search.
  QTest::keyClick(findBox(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), table());
  EXPECT_EQ(findBox()->text(), "film");
  QTest::keyClick(table(), Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), findBox());
}

// The records an exported sheet (CSV or workbook) imports back to, through the companion's import.
std::string importedBack(const std::string& sheet, const std::string& records) {
  // Starts from an empty collection, so that the bytes returned are those of the sheet's rows
  // alone.
  writeFile(records, "");
  const FileResult<ImportResult> imported = importFile(sheet, records);
  EXPECT_TRUE(imported) << sheet;
  return readFile(records);
}

// The text of a PDF, by pdftotext.
std::string pdfText(const std::string& pdf) {
  const std::string text = pdf + ".txt";
  // Needs pdftotext on the machine. -layout keeps the table's lines together, and the single
  // quotes keep spaces in the paths from splitting the command.
  EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  return readFile(text);
}

TEST_F(CatalogueTest, ExportWritesTheShownRowsInTheirOrderOrTheWholeCollectionInEachFormat) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Matches the owners ANNA and anna, videos 1 and 4; sorted by title downwards, BRAZIL comes
  // before AMéLIE. This order differs from the file's, so an export in file order would show.
  findBox()->setText("anna");
  action("Descending")->trigger();
  action("Title")->trigger();
  ASSERT_EQ(numbers(), (std::vector<int>{4, 1}));
  // As the import's entry rules store them: "anna" in capitals.
  const std::string shown = recordBytes("BRAZIL", "ANNA", 2, 22, 0, 1985) + recordOf(fixture(), 1);
  // Gives back the full path, so that one expression can export a file and hand it to the import.
  // The name's ending chooses the format.
  const auto exported = [&](const char* name, bool whole) {
    EXPECT_TRUE(window_->exportTo(QString::fromStdString(path(name)), whole)) << name;
    return path(name);
  };
  EXPECT_EQ(importedBack(exported("shown.csv", false), path("csv.dat")), shown);
  EXPECT_EQ(window_->announcer()->lastSaid(), "2 videos exported to shown.csv");
  // The ending is in capitals here and has to be understood all the same.
  EXPECT_EQ(importedBack(exported("shown.XLSX", false), path("xlsx.dat")), shown);
  // The whole collection in the file's order; a Latin-1 text comes back in UTF-8.
  const std::string whole = importedBack(exported("all.xlsx", true), path("all.dat"));
  // Only the first two records can be compared byte for byte: the import changes the title bytes
  // of 3 and the owner's case in 4. The count covers those.
  EXPECT_EQ(whole.substr(0, 2 * kRecord), fixture().substr(0, 2 * kRecord));
  EXPECT_EQ(whole.size(), 4 * kRecord);

  // JSON is read by Qt's own parser; the order of the array is the order of the rows shown.
  const QJsonArray json =
      QJsonDocument::fromJson(QByteArray::fromStdString(readFile(exported("shown.json", false))))
          .array();
  ASSERT_EQ(json.size(), 2);
  EXPECT_EQ(json[0].toObject()["title"].toString(), "BRAZIL");
  EXPECT_EQ(json[1].toObject()["owner"].toString(), "ANNA");

  const std::string pdf = pdfText(exported("shown.pdf", false));
  // The page shows the owner as stored, in small letters, as no import rules come between. The
  // total is that of the rows shown: 2:22:00 + 2:02:00 = 4:24:00.
  for (const char* text :
       {"videos.dat, found by \u201Canna\u201D", "No.", "Title", "BRAZIL", "anna", "2:22:00",
        "AMéLIE", "2001", "Page 1 of 1", "2 videos, total length 4 hours, 24 minutes"}) {
    EXPECT_NE(pdf.find(text), std::string::npos) << text << " in:\n" << pdf;
  }
  // ALIEN is in the collection but hidden by the search, so it must not be on the page.
  EXPECT_EQ(pdf.find("ALIEN"), std::string::npos);
}

TEST_F(CatalogueTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  writeFile(path("kept.csv"), "what was there\n");
  struct Case {
    std::string path;
    QString reason;
  };
  // Needed for the last part of the test: without it a write past the size limit would end the
  // process by a signal instead of failing.
  std::signal(SIGXFSZ, SIG_IGN);
  // A folder that is not there and an ending that names no format; neither may leave a file
  // behind.
  const Case cases[] = {
      {path("missing/videos.csv"), "missing/videos.csv"},
      {path("videos.txt"), "name it .csv, .json, .xlsx or .pdf"},
  };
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
  // In bytes, and too few for the sheet, so the write fails after it has begun.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Holds whether a message box came up. It is checked only after the limit has been lifted,
  // because the limit would apply to any file the process writes.
  const bool written =
      inModal([&] { window_->exportTo(QString::fromStdString(path("kept.csv")), true); },
              [](QWidget* box) { box->close(); });
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_TRUE(written);
  // An export that replaced the file before all was written would have left a cut sheet or nothing
  // here.
  EXPECT_EQ(readFile(path("kept.csv")), "what was there\n");
}

TEST_F(CatalogueTest, StatisticsShowTheShownVideosAsChartsAndAsTextAndATable) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(action("Statistics")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  action("Statistics")->trigger();
  // Found as a child of the catalogue window under its object name, and therefore only after the
  // action has made it.
  auto* statistics = window_->findChild<StatisticsWindow*>("statistics");
  ASSERT_NE(statistics, nullptr);
  EXPECT_TRUE(statistics->isVisible());
  EXPECT_EQ(statistics->windowTitle(), "Statistics of videos.dat");
  // 7:21:05 are 26465 seconds; a quarter of that is 6616.25, shown as 1:50:16. The sum appears
  // twice, rounded down to minutes in words and exact in brackets.
  EXPECT_EQ(statistics->findChild<QLabel*>("summary")->text(),
            "All 4 videos of the collection, total length 7 hours, 21 minutes (7:21:05), on "
            "average 1:50:16. Longest: 4 BRAZIL (anna), 2:22:00. Shortest: 3 AMéLIE (CHLOé), "
            "1:00:05.");
  // Looks the table up and reads all its cells anew at each call, so the same lambda serves before
  // and after the search.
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
  // The share is of the number of videos, not of their length: 2 of 4 is 50.0 %. The 1970s add
  // 1:57:00 + 1:00:05 = 2:57:05, and ANNA and anna count as one owner with 2:02:00 + 2:22:00 =
  // 4:24:00.
  EXPECT_EQ(rowsOf(),
            (std::vector<QString>{
                "1970s | 2 | 2:57:05 | 50.0 %", "1980s | 1 | 2:22:00 | 25.0 %",
                "2000s | 1 | 2:02:00 | 25.0 %", "Owner ANNA | 2 | 4:24:00 | 50.0 %",
                "Owner BOB | 1 | 1:57:00 | 25.0 %", "Owner CHLOé | 1 | 1:00:05 | 25.0 %"}));
  // The charts hold the same numbers, and say them to a screen reader.
  auto* decades = statistics->findChild<BarChart*>("decades");
  // Three decades have videos; the bar at index 0 is the 1970s with its two.
  ASSERT_EQ(decades->bars().size(), 3u);
  EXPECT_EQ(decades->bars()[0].value, 2);
  EXPECT_EQ(decades->accessibleDescription(),
            "1970s: 2 videos, 2:57:05; 1980s: 1 video, 2:22:00; 2000s: 1 video, 2:02:00");
  EXPECT_EQ(statistics->findChild<BarChart*>("owners")->bars()[0].name, "ANNA");
  // A search shows in them at once.
  findBox()->setText("amelie");
  // The shares are now of the two videos shown, so one video makes 50.0 %, and the 1980s and BOB,
  // left without videos, have no row.
  EXPECT_EQ(rowsOf(),
            (std::vector<QString>{"1970s | 1 | 1:00:05 | 50.0 %", "2000s | 1 | 2:02:00 | 50.0 %",
                                  "Owner ANNA | 1 | 2:02:00 | 50.0 %",
                                  "Owner CHLOé | 1 | 1:00:05 | 50.0 %"}));
  EXPECT_TRUE(statistics->findChild<QLabel*>("summary")->text().startsWith("2 videos shown of 4"));
}

std::string sheet(const char* name) {
  // VR_CSV_FIXTURES is set by the build and names the folder of the sample sheets, so the tests do
  // not depend on the folder they are run in.
  return std::string(VR_CSV_FIXTURES) + "/" + name;
}

// What the import's preview shows: the result, the columns and their fields, the first rows'
// titles, the notes.
struct Preview {
  // Holds copies, not widgets, as the tests look at a preview after its dialog has gone, and often
  // at several states of one dialog side by side.
  QString result;
  std::vector<QString> columns;
  std::vector<QString> titles;
  QStringList notes;
};
// Has to be called while the dialog is up. It relies on the object names result, columns, rows and
// notes and would follow a null pointer if one were missing.
Preview previewOf(QWidget* dialog) {
  Preview seen;
  seen.result = dialog->findChild<QLabel*>("result")->text();
  auto* columns = dialog->findChild<QTableWidget*>("columns");
  for (int row = 0; row < columns->rowCount(); ++row)
    seen.columns.push_back(columns->item(row, 0)->text());
  // In this table cell 1 is the title, while in the columns table cell 0 is the sheet's header.
  auto* rows = dialog->findChild<QTableWidget*>("rows");
  for (int row = 0; row < rows->rowCount(); ++row)
    seen.titles.push_back(rows->item(row, 1)->text());
  auto* notes = dialog->findChild<QListWidget*>("notes");
  for (int row = 0; row < notes->count(); ++row) seen.notes << notes->item(row)->text();
  return seen;
}

TEST_F(CatalogueTest, TheImportPreviewShowsWhatRealSheetsWouldStoreAndStoresNothing) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Only the result is checked in every case; an empty value in one of the other fields switches
  // its check off.
  struct Case {
    const char* sheet;
    std::vector<QString> columns;
    QString firstTitle;
    QString note;
    QString result;
  };
  // Sheets of several kinds: the first four can be stored, the other three are refused but, where
  // columns are given, still have to show them.
  const Case cases[] = {
      {"libreoffice-en-us.csv",
       {"Title", "Owner", "Length", "Year"},
       "ALIEN",
       "line 3: not UTF-8, so the whole file is read as Windows-1252",
       "6 videos will be stored in videos.dat."},
      {"libreoffice-sheet.ods",
       {"Title", "Owner", "Length", "Year"},
       "ALIEN",
       "row 6, column length: empty, stored as 0:00:00",
       "6 videos will be stored in videos.dat."},
      {"libreoffice-sheet.xlsx",
       {"Title", "Owner", "Length", "Year"},
       "ALIEN",
       "",
       "6 videos will be stored in videos.dat."},
      {"german-sheet.csv",
       {"Titel", "Besitzer", "Länge", "Jahr", "Notizen"},
       "METROPOLIS",
       "left out: \"Notizen\"",
       "3 videos will be stored in videos.dat."},
      {"film-site-ratings.csv", {}, "", "", "Nothing can be imported as it is: "},
      // Read as the import reads them: a film diary's zip by its watched list, a GCstar file.
      {"film-diary-export.zip",
       {"Date", "Name", "Year", "Letterboxd URI"},
       "",
       "",
       "Nothing can be imported as it is: "},
      {"tellico-to-gcstar-films.gcs",
       {"Title", "Released", "Length"},
       "",
       "",
       "Nothing can be imported as it is: "},
  };
  for (const Case& c : cases) {
    Preview seen;
    ASSERT_TRUE(inModal([&] { window_->importFrom(QString::fromStdString(sheet(c.sheet))); },
                        [&](QWidget* dialog) {
                          seen = previewOf(dialog);
                          clickButton(dialog, "Cancel");
                        }))
        << c.sheet;
    // A prefix is enough: the refused sheets have their own reasons after the colon, which this
    // test does not fix.
    EXPECT_TRUE(seen.result.startsWith(c.result)) << c.sheet << ": " << seen.result.toStdString();
    if (!c.columns.empty()) {
      EXPECT_EQ(seen.columns, c.columns) << c.sheet;
    }
    if (!c.firstTitle.isEmpty()) {
      ASSERT_FALSE(seen.titles.empty()) << c.sheet;
      EXPECT_EQ(seen.titles.front(), c.firstTitle) << c.sheet;
    }
    if (!c.note.isEmpty()) {
      EXPECT_NE(seen.notes.join("\n").indexOf(c.note), -1) << c.sheet << ":\n"
                                                           << seen.notes.join("\n").toStdString();
    }
  }
  // The dialogs were all cancelled, so the dry runs behind the previews must not have touched the
  // file.
  EXPECT_EQ(readFile(path()), fixture());
}

TEST_F(CatalogueTest, TheImportsChoicesRunTheDryRunAgainAndTheImportIsOneStepToUndo) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // The film site's export has no owner: one for every row makes it importable; its Title Type
  // column may become the title instead of Title.
  Preview before, withOwner, retitled;
  bool importable = false;
  ASSERT_TRUE(
      inModal([&] { window_->importFrom(QString::fromStdString(sheet("film-site-ratings.csv"))); },
              [&](QWidget* dialog) {
                before = previewOf(dialog);
                auto* owner = dialog->findChild<QLineEdit*>("owner");
                owner->setText("Anna");
                // Setting the text from code does not count as finished editing, so the signal is
                // sent by hand; the dialog then works out its preview again.
                emit owner->editingFinished();
                withOwner = previewOf(dialog);
                auto* columns = dialog->findChild<QTableWidget*>("columns");
                for (int row = 0; row < columns->rowCount(); ++row) {
                  if (columns->item(row, 0)->text() == "Title Type") {
                    // Asking for the title from another column has to take the field away from
                    // Title, as the next preview shows in its first row.
                    qobject_cast<QComboBox*>(columns->cellWidget(row, 1))->setCurrentText("title");
                  }
                }
                retitled = previewOf(dialog);
                // Any push button will do as a start, only so that the pointer is valid; the loop
                // finds the right one by its label.
                auto* import = dialog->findChild<QPushButton*>();
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                  if (button->text() == "&Import") import = button;
                }
                importable = import->isEnabled();
                clickButton(dialog, "&Import");
              }));
  EXPECT_NE(before.result.indexOf("no column for the owner"), -1) << before.result.toStdString();
  EXPECT_TRUE(withOwner.result.startsWith("7 videos will be stored"))
      << withOwner.result.toStdString();
  ASSERT_FALSE(retitled.titles.empty());
  EXPECT_EQ(retitled.titles.front(), "MOVIE");
  EXPECT_TRUE(importable);
  const std::string stored = readFile(path());
  // The old 4 and the 7 new ones; fewer would mean that rows were lost, more that they were stored
  // twice.
  ASSERT_EQ(stored.size(), 11 * kRecord);
  // What the preview showed as the first title is what was stored first, right behind the old
  // records at byte 4 * kRecord.
  EXPECT_EQ(stored.substr(4 * kRecord, kRecord).substr(0, 5), "MOVIE");
  EXPECT_EQ(numbers().size(), 11u);
  // The step is named after the number of videos and the sheet's own name, without its folder.
  EXPECT_EQ(action("Undo")->text(), "&Undo Import of 7 videos from film-site-ratings.csv");
  press(QKeySequence::Undo);
  EXPECT_EQ(readFile(path()), fixture());
  EXPECT_EQ(numbers().size(), 4u);
}

// A column left out feeds no field: the next column by its name takes the field, or the owner
// box stands in for it; the notes say it was left out, and the import stores accordingly.
TEST_F(CatalogueTest, AColumnLeftOutInThePreviewIsNotImported) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Two columns can serve as the title: the shop's codes under Title and the films under Name. K12
  // and DUNE therefore tell them apart.
  writeFile(path("shop.csv"),
            "Title,Name,Owner,Length,Year\nK12,Dune,Shop,2:17:00,1984\nK13,Heat,Shop,2:50:00,"
            "1995\n");
  Preview before, untitled, unowned, owned, unlengthed;
  // True to begin with, so that the check fails if no Import button was found at all.
  bool importableUnowned = true;
  ASSERT_TRUE(inModal([&] { window_->importFrom(QString::fromStdString(path("shop.csv"))); },
                      [&](QWidget* dialog) {
                        before = previewOf(dialog);
                        auto* columns = dialog->findChild<QTableWidget*>("columns");
                        // Chooses "left out" for the column with this header. It goes by the
                        // header's text, so it does not depend on the columns' places.
                        const auto leaveOut = [&](const QString& header) {
                          for (int row = 0; row < columns->rowCount(); ++row) {
                            if (columns->item(row, 0)->text() != header) continue;
                            auto* field = qobject_cast<QComboBox*>(columns->cellWidget(row, 1));
                            // Makes sure the entry exists, since a combo box that is not editable
                            // ignores an unknown text; it ends only the lambda.
                            ASSERT_NE(field->findText("left out"), -1);
                            field->setCurrentText("left out");
                          }
                        };
                        leaveOut("Title");
                        untitled = previewOf(dialog);
                        leaveOut("Owner");
                        // Taken between leaving the owner's column out and filling the owner's
                        // box, the one moment when no owner is known and the import has to be
                        // refused.
                        unowned = previewOf(dialog);
                        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                          if (button->text() == "&Import") importableUnowned = button->isEnabled();
                        }
                        auto* owner = dialog->findChild<QLineEdit*>("owner");
                        owner->setText("Zed");
                        emit owner->editingFinished();
                        owned = previewOf(dialog);
                        leaveOut("Length");
                        // Still refused at this point; ticking noLength afterwards is the explicit
                        // consent that makes the Import button work.
                        unlengthed = previewOf(dialog);
                        dialog->findChild<QCheckBox*>("noLength")->setChecked(true);
                        clickButton(dialog, "&Import");
                      }));
  ASSERT_FALSE(before.titles.empty());
  EXPECT_EQ(before.titles.front(), "K12");
  // The films under Name moved up to the title without being asked for, as the dialog chose the
  // next column that fits.
  EXPECT_EQ(untitled.titles, (std::vector<QString>{"DUNE", "HEAT"}));
  EXPECT_NE(untitled.notes.join("\n").indexOf("\"Name\" -> title"), -1)
      << untitled.notes.join("\n").toStdString();
  EXPECT_NE(untitled.notes.join("\n").indexOf("left out on request: \"Title\""), -1)
      << untitled.notes.join("\n").toStdString();
  EXPECT_TRUE(unowned.result.startsWith("Nothing can be imported as it is: "))
      << unowned.result.toStdString();
  EXPECT_NE(unowned.result.indexOf("\"Owner\" is left out"), -1) << unowned.result.toStdString();
  EXPECT_FALSE(importableUnowned);
  EXPECT_TRUE(owned.result.startsWith("2 videos will be stored")) << owned.result.toStdString();
  EXPECT_NE(owned.notes.join("\n").indexOf("left out on request: \"Title\", \"Owner\""), -1)
      << owned.notes.join("\n").toStdString();
  // A length left out is stored as none only when that is asked for.
  EXPECT_NE(unlengthed.result.indexOf("\"Length\" is left out"), -1)
      << unlengthed.result.toStdString();
  // Both rows have a length and an owner in the sheet, yet 0:00:00 and ZED are stored, with the
  // titles from Name.
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("DUNE", "ZED", 0, 0, 0, 1984) +
                                  recordBytes("HEAT", "ZED", 0, 0, 0, 1995));

  // A header not in UTF-8 is left out as the import reads it.
  writeFile(path("latin.csv"),
            "Title,Owner,Length,Year,Gr\xF6\xDF"
            "e\nAlien,Bob,1:57:00,1979,L\n");
  // In the literal above the string ends after \xDF and starts again, since the e that follows
  // would count as one more hex digit of the escape.
  Preview latin;
  ASSERT_TRUE(
      inModal([&] { window_->importFrom(QString::fromStdString(path("latin.csv"))); },
              [&](QWidget* dialog) {
                auto* columns = dialog->findChild<QTableWidget*>("columns");
                // Bytes F6 and DF are ö and ß in the single-byte reading; the header has to be
                // shown decoded so that it can be picked by eye and still be matched to its
                // column.
                EXPECT_EQ(columns->item(4, 0)->text(), QString::fromUtf8("Größe"));
                qobject_cast<QComboBox*>(columns->cellWidget(4, 1))->setCurrentText("left out");
                latin = previewOf(dialog);
                clickButton(dialog, "Cancel");
              }));
  // The row has a fifth value, L, under the column left out; the video itself is complete without
  // it.
  EXPECT_TRUE(latin.result.startsWith("1 video will be stored")) << latin.result.toStdString();
  EXPECT_NE(latin.notes.join("\n").indexOf(QString::fromUtf8("left out on request: \"Größe\"")), -1)
      << latin.notes.join("\n").toStdString();
}

TEST_F(CatalogueTest, AnImportWithBadRowsStoresNothingUnlessTheyAreSkipped) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  writeFile(path("typed.csv"),
            "Title,Owner,Length,Year\nDune,Dan,2:17:00,1984\nBrazil,Bob,x,1985\nAlien,Bob,1:57:00,"
            "1979\n");
  Preview bad, skipped;
  ASSERT_TRUE(inModal([&] { window_->importFrom(QString::fromStdString(path("typed.csv"))); },
                      [&](QWidget* dialog) {
                        bad = previewOf(dialog);
                        clickButton(dialog, "&Import");  // not to be had: nothing happens
                        EXPECT_TRUE(dialog->isVisible());
                        // Two separate choices: one lets rows with faults go, the other rows whose
                        // video is already stored.
                        dialog->findChild<QCheckBox*>("skipBad")->setChecked(true);
                        dialog->findChild<QCheckBox*>("skipCopies")->setChecked(true);
                        skipped = previewOf(dialog);
                        clickButton(dialog, "&Import");
                      }));
  EXPECT_TRUE(bad.result.startsWith("Nothing can be imported as it is: "))
      << bad.result.toStdString();
  EXPECT_NE(bad.notes.join("\n").indexOf("line 3"), -1) << bad.notes.join("\n").toStdString();
  // Of three rows one is bad and one a copy, which leaves one; the sentence accounts for each of
  // them.
  EXPECT_EQ(skipped.result,
            "1 video will be stored in videos.dat. 1 bad rows are skipped. 1 copies of videos "
            "already there are left out.");
  // The old records are unchanged and Alien is not there a second time.
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("DUNE", "DAN", 2, 17, 0, 1984));
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "1 video from typed.csv imported; the file before is kept as videos.dat~");
}

TEST_F(CatalogueTest, NewCollectionMakesAnEmptyFileAndNeverReplacesOne) {
  // Made without a collection open before; the new, empty file is the one the window then shows.
  ASSERT_TRUE(window_->newCollection(QString::fromStdString(path("new.dat"))));
  EXPECT_EQ(readFile(path("new.dat")), "");
  EXPECT_EQ(window_->windowTitle(), "new.dat – Video Records Catalogue");
  // An empty collection of no bytes is a full one in this respect: it can be imported into.
  EXPECT_TRUE(action("Import")->isEnabled());
  // A name that is there opens the file as it is, or refuses it.
  ASSERT_TRUE(window_->newCollection(QString::fromStdString(path())));
  // Choosing an existing name must not empty that file; its four videos are opened instead.
  EXPECT_EQ(readFile(path()), fixture());
  writeFile(path("notes.csv"), "Title,Owner\n");
  QString message;
  // A sheet is no collection, so it is refused, its text stays, and the message leads to the
  // import.
  ASSERT_TRUE(inModal(
      [&] { EXPECT_FALSE(window_->newCollection(QString::fromStdString(path("notes.csv")))); },
      [&](QWidget* box) {
        message = said(box);
        box->close();
      }));
  EXPECT_EQ(readFile(path("notes.csv")), "Title,Owner\n");
  EXPECT_NE(message.indexOf("use File > Import"), -1) << message.toStdString();
}

TEST_F(CatalogueTest, TheWindowsSizeTheColumnsAndTheSortAreThereAtTheNextStart) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  window_->resize(700, 450);
  table()->horizontalHeader()->resizeSection(2, 211);
  action("Descending")->trigger();
  // Sort key and direction are two settings, chosen one after the other, and both have to come
  // back.
  action("Length")->trigger();
  window_->close();
  // The assignment destroys the old window only after the new one is built, so close() comes
  // first, as it does between two runs of the program.
  window_ = std::make_unique<CatalogueWindow>();
  window_->show();
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  EXPECT_EQ(window_->size(), QSize(700, 450));
  EXPECT_EQ(table()->horizontalHeader()->sectionSize(2), 211);
  // The longest first, from 2:22:00 for video 4 down to 1:00:05 for video 3, and that without a
  // new click in the second window.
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

TEST_F(CatalogueTest, ASheetDroppedOnTheWindowOpensTheImportAndACollectionOpens) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Plays a drag from a file manager with the two events that matter here. sendEvent delivers at
  // once, so the mime data on the stack outlives their use.
  const auto drop = [&](const std::string& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint at = window_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    // Without an accepted enter event a real drag would not go on to the drop, so it is checked
    // although the drop is sent anyway.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &dropped);
  };
  QString title;
  // The same gesture leads two ways by the kind of file: a sheet brings up the import dialog, a
  // collection is opened without any dialog.
  ASSERT_TRUE(inModal([&] { drop(sheet("libreoffice-sheet.xlsx")); },
                      [&](QWidget* dialog) {
                        title = dialog->windowTitle();
                        clickButton(dialog, "Cancel");
                      }));
  EXPECT_EQ(title, "Import libreoffice-sheet.xlsx");
  EXPECT_EQ(readFile(path()), fixture());
  writeFile(path("other.dat"), recordBytes("DUNE", "DAN"));
  // Not wrapped in inModal, since no window is expected.
  drop(path("other.dat"));
  EXPECT_EQ(window_->windowTitle(), "other.dat – Video Records Catalogue");
}

TEST_F(CatalogueTest, PrintPreviewShowsTheShownTableOnItsPagesAndAPdfNumbersThem) {
  // The titles are numbered from 0, so FILM 299 is the last row and its presence shows that the
  // pages reach the end.
  std::string many;
  for (int i = 0; i < 300; ++i)
    many += recordBytes("FILM " + std::to_string(i), "ANNA", 1, 30, 0, 1990);
  writeFile(path(), many);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  int pages = 0;
  ASSERT_TRUE(inModal([&] { action("Print Preview")->trigger(); },
                      [&](QWidget* preview) {
                        auto* widget = preview->findChild<QPrintPreviewWidget*>();
                        ASSERT_NE(widget, nullptr);
                        // The preview lays its pages out in the event loop, so the count may be 0
                        // at first.
                        within(2000, [&] { return widget->pageCount() > 0; });
                        pages = widget->pageCount();
                        preview->close();
                      }));
  EXPECT_GE(pages, 4);  // 300 rows and the totals, about 60 to a page
  // The PDF is made by the export, whose text can be read back; the preview on the screen gives
  // only its number of pages.
  ASSERT_TRUE(window_->exportTo(QString::fromStdString(path("all.pdf")), true));
  const std::string text = pdfText(path("all.pdf"));
  EXPECT_NE(text.find("Page 1 of "), std::string::npos);
  EXPECT_NE(text.find("FILM 299"), std::string::npos);
  // 300 times 1:30:00 is 450 hours, which is 18 * 24 = 432 hours and 18 more.
  EXPECT_NE(text.find("300 videos, total length 18 days, 18 hours"), std::string::npos) << text;
}

// A damaged record is shown as far as it can be read and marked, for the eye and for a screen
// reader; the status bar says how many and what to do; File, Repair mends them, and Undo brings
// the file before back.
TEST_F(CatalogueTest, DamagedRecordsAreMarkedAndRepairMendsThem) {
  std::string damaged = fixture();
  // Byte 39 of video 2: a title has up to 38 bytes, 0 to 37, and its block ends in two zero bytes,
  // 38 and 39. The title itself stays readable.
  damaged[kRecord + 39] = '\x01';
  writeFile(path(), damaged);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  ASSERT_EQ(table()->model()->rowCount(), 4);
  EXPECT_EQ(cell(1, 1), "ALIEN");
  // Asks the model for what a cell says beside its text: the tooltip, the icon and the words for a
  // screen reader.
  const auto role = [&](int row, int column, int which) {
    return table()->model()->index(row, column).data(which);
  };
  // The mark is put in words as well, as an icon alone would tell a screen reader's user nothing.
  EXPECT_EQ(role(1, 0, Qt::AccessibleTextRole).toString(), "2, damaged");
  EXPECT_EQ(role(1, 1, Qt::ToolTipRole).toString(),
            "Damaged: the title block does not end in its 2 zero bytes. File, Repair makes it "
            "whole.");
  EXPECT_FALSE(role(1, 0, Qt::DecorationRole).isNull());
  EXPECT_TRUE(role(0, 0, Qt::DecorationRole).isNull());
  // A sound record gets no extra words; a screen reader then reads the cell's own text.
  EXPECT_TRUE(role(0, 0, Qt::AccessibleTextRole).isNull());
  // The damaged record still counts with its length, so the total is the same as for the sound
  // file.
  EXPECT_EQ(totals(),
            "4 videos, total length 7 hours, 21 minutes; 1 damaged record, marked: File, Repair "
            "makes it whole");

  QAction* repair = nullptr;
  for (QAction* action : window_->findChildren<QAction*>()) {
    // Compared with the mnemonic in its place, in the middle of the word, and sought among all of
    // the window's actions.
    if (action->text() == "Rep&air") repair = action;
  }
  ASSERT_NE(repair, nullptr);
  QString message;
  ASSERT_TRUE(inModal([&] { repair->trigger(); },
                      [&](QWidget* box) {
                        message = said(box);
                        box->close();
                      }));
  EXPECT_EQ(message,
            "1 damaged record repaired; the file before is kept as videos.dat~.\n"
            "Video 2: the title \"ALIEN\" kept, the end of its block made zero bytes");
  // Only that one byte was wrong, so the mended file equals the fixture exactly.
  EXPECT_EQ(readFile(path()), fixture());
  EXPECT_EQ(readFile(path() + "~"), damaged);
  EXPECT_EQ(totals(), "4 videos, total length 7 hours, 21 minutes");
  EXPECT_TRUE(role(1, 0, Qt::DecorationRole).isNull());

  // Now there is nothing to mend: no box comes up, the announcer says so, and the backup still
  // holds the damaged file instead of being overwritten by a sound one.
  repair->trigger();
  EXPECT_EQ(window_->announcer()->lastSaid(), "No damaged record in videos.dat: nothing to repair");
  EXPECT_EQ(readFile(path() + "~"), damaged);

  press(QKeySequence::Undo);
  // Undo is exact and brings the damage back too, as it restores the file before and not a
  // repaired reading of it.
  EXPECT_EQ(readFile(path()), damaged);
  EXPECT_EQ(window_->announcer()->lastSaid(), "Repair undone");
}

TEST_F(CatalogueTest, ADeleteThatWouldLeaveMostlyDamagedVideosIsRefused) {
  std::string damaged = fixture();
  // Damages the end of video 2's title block, as byte 39 of a record is the last one of its title.
  damaged[kRecord + 39] = '\x01';
  writeFile(path(), damaged);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // Without 1 and 3 the file would have the damaged 2 and the sound 4, so one of two would be
  // damaged, and that already counts as mostly.
  select({1, 3});
  QString why;
  // Confirming is not enough: the refusal comes after the question, in a second window.
  EXPECT_EQ(inModals([&] { press(QKeySequence::Delete); },
                     {[&](QWidget* box) { clickButton(box, "&Delete"); },
                      [&](QWidget* box) {
                        why = said(box);
                        box->close();
                      }}),
            2);
  EXPECT_NE(why.indexOf("would be mostly damaged ones"), -1) << why.toStdString();
  EXPECT_EQ(readFile(path()), damaged);
  // No backup either, so the refusal came before anything was written.
  EXPECT_FALSE(exists(path() + "~"));
}

}  // namespace

// Order matters here: the environment is set before QApplication and the settings are first used,
// and the names are set before a window looks for its settings.
int main(int argc, char** argv) {
  // The last argument, 0, keeps a platform the caller has chosen, so the tests can also be watched
  // on a real screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  // Open Recent's settings in a folder of this run's own: tests run side by side.
  std::string settings = ::testing::TempDir() + "catalogue-settings-XXXXXX";
  // mkdtemp writes the chosen name over the XXXXXX in the string itself, so `settings` is the real
  // folder afterwards. Without a folder the program ends before any test.
  if (::mkdtemp(settings.data()) == nullptr) return 2;
  // Here the last argument is 1: the user's own settings folder is always replaced, so a run
  // neither reads nor changes the user's recent files and layout.
  setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setOrganizationName("video-records");
  QApplication::setApplicationName("video-records-catalogue");
  Announcer::installRole();
  // Kept in a variable so that the folder can be removed before the result is returned.
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(settings);
  return status;
}
