// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// What the catalogue's window tests share: a window on a small collection (CatalogueTest), driven
// as a user drives it on Qt's offscreen platform (keys, clicks, the boxes of its dialogs, the
// modal windows one after another), and read as a user reads it: the table, the status bar, the
// messages, the bytes of the file and its backup.
#pragma once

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

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace catalogue_test {

using namespace record_files;

inline std::string fixture() {
  return recordBytes("AM\xC3\xA9LIE", "ANNA", 2, 2, 0, 2001) +
         recordBytes("ALIEN", "BOB", 1, 57, 0, 1979) +
         recordBytes("AM\xE9LIE", "CHLO\xC3\xA9", 1, 0, 5, 1979) +  // from a Latin-1 writer
         recordBytes("BRAZIL", "anna", 2, 22, 0, 1985);
}

inline std::string recordOf(const std::string& bytes, int number) {
  return bytes.substr(static_cast<std::size_t>(number - 1) * kRecord, kRecord);
}

// What a message box says: its text, then its details.
inline QString said(QWidget* modal) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  return box == nullptr ? QString() : box->text() + "\n" + box->informativeText();
}

// Runs `act`, which brings up modal windows one after another and returns once they are gone,
// and the next of `then` in each once it is up; each must close its window. Returns how many came.
using InModal = std::function<void(QWidget*)>;
inline int inModals(const std::function<void()>& act, const std::vector<InModal>& then) {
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

inline bool inModal(const std::function<void()>& act, const InModal& then) {
  return inModals(act, {then}) == 1;
}

// Lets the event loop run until `done`, for at most `ms`.
inline bool within(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

inline void clickButton(QWidget* modal, const QString& text) {
  for (QPushButton* button : modal->findChildren<QPushButton*>()) {
    if (button->text() == text) return QTest::mouseClick(button, Qt::LeftButton);
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  modal->close();
}

inline void setBox(QWidget* dialog, const char* name, const QString& text) {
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

// Types the six boxes of a video's dialog: title, owner, year, hours, minutes, seconds.
inline void typeVideo(QWidget* dialog, const std::array<QString, 6>& texts) {
  const char* const boxes[] = {"title", "owner", "year", "hours", "minutes", "seconds"};
  for (std::size_t i = 0; i < texts.size(); ++i) setBox(dialog, boxes[i], texts[i]);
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

  // The action of the menu bar whose text, without its '&', begins with `text`.
  QAction* action(const QString& text) const {
    for (QAction* top : window_->menuBar()->actions()) {
      if (top->menu() == nullptr) continue;
      for (QAction* item : top->menu()->actions()) {
        if (item->menu() != nullptr) {
          for (QAction* inner : item->menu()->actions()) {
            if (inner->text().remove('&').startsWith(text)) return inner;
          }
        }
        if (item->text().remove('&').startsWith(text)) return item;
      }
    }
    return nullptr;
  }
  QString message() const {
    auto* bar = window_->findChild<QWidget*>("messageBar");
    return bar->isVisible() ? window_->findChild<QLabel*>("message")->text() : QString();
  }

  std::unique_ptr<CatalogueWindow> window_;
};

// The records an exported sheet (CSV or workbook) imports back to, through the companion's import.
inline std::string importedBack(const std::string& sheet, const std::string& records) {
  writeFile(records, "");
  const FileResult<ImportResult> imported = importFile(sheet, records);
  EXPECT_TRUE(imported) << sheet;
  return readFile(records);
}

// The text of a PDF, by pdftotext.
inline std::string pdfText(const std::string& pdf) {
  const std::string text = pdf + ".txt";
  EXPECT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  return readFile(text);
}

inline std::string sheet(const char* name) {
  return std::string(VR_CSV_FIXTURES) + "/" + name;
}

// What the import's preview shows: the result, the columns and their fields, the first rows'
// titles, the notes.
struct Preview {
  QString result;
  std::vector<QString> columns;
  std::vector<QString> titles;
  QStringList notes;
};
inline Preview previewOf(QWidget* dialog) {
  Preview seen;
  seen.result = dialog->findChild<QLabel*>("result")->text();
  auto* columns = dialog->findChild<QTableWidget*>("columns");
  for (int row = 0; row < columns->rowCount(); ++row)
    seen.columns.push_back(columns->item(row, 0)->text());
  auto* rows = dialog->findChild<QTableWidget*>("rows");
  for (int row = 0; row < rows->rowCount(); ++row)
    seen.titles.push_back(rows->item(row, 1)->text());
  auto* notes = dialog->findChild<QListWidget*>("notes");
  for (int row = 0; row < notes->count(); ++row) seen.notes << notes->item(row)->text();
  return seen;
}

}  // namespace catalogue_test
