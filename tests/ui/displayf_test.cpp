// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The browse window, driven as a user would on the offscreen platform, over record files built
// from bytes. The one file manager binds one name per run, so every test needs a process of its
// own: CTest runs them so; run a single case when starting the binary by hand (--gtest_filter).
#include "ui/displayf.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <climits>
#include <string>

#include "tests/storage/record_files.h"
#include "tests/support/gui_test.h"
#include "ui/getf.h"
#include "ui/mainf.h"

namespace {

using record_files::recordBytes;
using vrtest::Click;
using vrtest::Find;

// The file's state decides which text shows. The first NEXT that finds no further whole record
// gives kEnd, and later presses give kDefault. A failed open gives kReadError, and so does NEXT
// when no name was ever bound.
const QString kEnd = "The end of the file has been reached!";
const QString kDefault = "Default file error!";
const QString kReadError = "There was an error reading the file!";

// What the window shows, in the order NEXT fills it: count, title, owner, year, h, m, s.
using Shown = QStringList;

// Shared ground for the tests. SetUp makes the three forms, a test writes its file and calls
// BindAndShow, then Open and Next click the real buttons and Values and Status read back what the
// window shows. Open has to come before Next, because NEXT is hidden until then. The forms and
// selectionFile are globals, so their state outlives the fixture, and only the folder is fresh for
// each test.
class BrowseWindow : public testing::Test {
 protected:
  // A failed ASSERT in SetUp makes the test framework skip the test body, so no test goes on to
  // use forms that were not created.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    Application->CreateForm(MainForm);
    Application->CreateForm(GetSelectionF);
    Application->CreateForm(DisplayAllF);
  }

  std::string Path() const { return dir_.filePath("videos.dat").toStdString(); }
  void Write(const std::string& bytes) { record_files::writeFile(Path(), bytes); }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // bytes are in the file when Append returns. The append mode keeps the records already there.
  void Append(const std::string& bytes) {
    std::ofstream(Path(), std::ios::binary | std::ios::app).write(bytes.data(), bytes.size());
  }
  // Binds the file and brings up the browse window, as "&Display all" would.
  void BindAndShow() {
    // This goes straight to the file manager and leaves the main window out. Tests that need the
    // main window's own buttons must bind through it instead.
    selectionFile.setFileName(Path().c_str());
    ASSERT_TRUE(vrtest::ShowActive(DisplayAllF));
  }

  // ASSERT cannot be used in a function that returns a value, so a missing control is reported by
  // EXPECT, with its name in the message.
  QWidget* Control(const char* name) {
    QWidget* widget = Find(DisplayAllF, name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Qt counts a widget as visible only while its ancestors are shown too, so this is false for
  // every control once the window is hidden.
  bool Shows(const char* name) { return Control(name)->isVisible(); }
  // The cast is unchecked, so name must be that of a line edit.
  QString Text(const char* name) { return static_cast<QLineEdit*>(Control(name))->text(); }
  QString Status() { return vrtest::Shown(DisplayAllF->ErrorsSB); }
  void Open() { Click(Control("openBTN")); }
  void Next() { Click(Control("nextBTN")); }
  // The names must stay in the order of the Shown lists, since the lists are compared position by
  // position. The count comes first, which is why Values()[0] is the record number.
  Shown Values() {
    Shown values;
    for (const char* name : {"countEdit", "titleEdit", "ownerEdit", "yearEdit", "hourEdit",
                             "minuteEdit", "secondEdit"})
      values << Text(name);
    return values;
  }
  // True only when all seven are visible, so a false result proves no more than that one is
  // hidden. countEdit is left out because it shows from the start.
  bool ValuesShown() {
    return Shows("titleEdit") && Shows("ownerEdit") && Shows("yearEdit") && Shows("hourEdit") &&
           Shows("minuteEdit") && Shows("secondEdit") && Shows("nextBTN");
  }

  // Deletes the folder and the record file in it when the fixture is destroyed.
  QTemporaryDir dir_;
};

// Three plain videos, and how each shows.
const std::string kThree = recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979) +
                           recordBytes("BRAZIL", "TERRY", 2, 22, 5, 1985) +
                           recordBytes("HEAT", "MICHAEL", 2, 50, 0, 1995);
// recordBytes takes the year last, while these lists have it before the length. BRAZIL is built
// from 2, 22, 5, 1985 and shows as 1985, 2, 22, 5. The boxes do not pad, so 5 seconds is "5" and
// not "05".
const Shown kFirst{"1", "ALIEN", "RIDLEY", "1979", "1", "57", "0"};
const Shown kSecond{"2", "BRAZIL", "TERRY", "1985", "2", "22", "5"};
const Shown kThird{"3", "HEAT", "MICHAEL", "1995", "2", "50", "0"};

TEST_F(BrowseWindow, IsLaidOutAsDesigned) {
  QWidget* window = DisplayAllF->widget();
  EXPECT_EQ(window->windowTitle(), "Display the super feel - nice data!");
  EXPECT_EQ(window->size(), QSize(563, 270));
  EXPECT_EQ(window->pos(), QPoint(205, 101));

  // Only a marker: its top byte is set, which no real colour in the table has, so the two cannot
  // be mixed up. Rows with it are compared with the application's palette, whatever colour that
  // holds.
  constexpr unsigned kText = 0xFF000000u;  // the usual text colour
  // One row per control. The four numbers of bounds are x, y, width and height, so Label1 starts
  // at 16,16 and is 141 wide and 24 high.
  struct Row {
    const char* name;
    const char* caption;  // a button's or label's; edits start empty
    QRect bounds;
    const char* family;
    int pixels;
    bool italic;
    unsigned colour;
  } rows[] = {
      {"Label1", "MOVIE  TITLE:", {16, 16, 141, 24}, "MS Sans Serif", 19, false, kText},
      {"Label2", "MOVIE  OWNER:", {16, 88, 163, 24}, "MS Sans Serif", 19, false, kText},
      {"Label4", "Hours:", {360, 16, 46, 16}, "MS Sans Serif", 13, false, kText},
      {"Label5", "Minutes", {424, 16, 54, 16}, "MS Sans Serif", 13, false, kText},
      {"Label6", "Seconds:", {488, 16, 66, 16}, "MS Sans Serif", 13, false, kText},
      {"Label7", "Video Count:", {360, 112, 114, 20}, "MS Sans Serif", 16, true, kText},
      {"Label8", "YEAR  PRODUCED:", {16, 160, 187, 24}, "MS Sans Serif", 19, false, kText},
      {"Label3", ":", {408, 32, 11, 37}, "MS Sans Serif", 32, false, kText},
      {"Label9", ":", {472, 32, 11, 37}, "MS Sans Serif", 32, false, kText},
      {"closeBTN", "CLOSE", {448, 168, 81, 49}, "MS Sans Serif", 16, false, kText},
      {"openBTN", "OPEN FILE", {176, 192, 75, 25}, "MS Sans Serif", 11, false, kText},
      {"nextBTN", "NEXT", {264, 192, 75, 25}, "MS Sans Serif", 11, false, kText},
      {"ErrorsSB", "", {0, 237, 563, 33}, "Times New Roman", 24, false, 0x00FFFF},
      {"titleEdit", "", {16, 40, 321, 30}, "Times New Roman", 19, false, 0x0000FF},
      {"ownerEdit", "", {16, 112, 321, 30}, "Times New Roman", 19, false, 0x0000FF},
      {"hourEdit", "", {360, 40, 41, 32}, "MS Sans Serif", 19, false, 0xFF0000},
      {"minuteEdit", "", {424, 40, 41, 32}, "MS Sans Serif", 19, false, 0xFF0000},
      {"secondEdit", "", {488, 40, 41, 32}, "MS Sans Serif", 19, false, 0xFF0000},
      {"countEdit", "", {488, 112, 41, 30}, "MS Sans Serif", 13, false, kText},
      {"yearEdit", "", {16, 184, 113, 30}, "Times New Roman", 19, false, 0xFF0000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* widget = Control(row.name);
    ASSERT_NE(widget, nullptr);
    // Only a label with a caption gets leeway in size. An empty caption sends the row to the exact
    // check below, even if its widget is a label.
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && row.caption[0] != '\0') {
      EXPECT_EQ(label->text(), row.caption);
      // A label may grow to fit a substitute font, but it starts where it was laid out.
      EXPECT_EQ(widget->pos(), row.bounds.topLeft());
      EXPECT_GE(widget->width(), row.bounds.width());
      EXPECT_GE(widget->height(), row.bounds.height());
    } else {
      EXPECT_EQ(widget->geometry(), row.bounds);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(button->text(), row.caption);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      EXPECT_TRUE(edit->text().isEmpty());
    }
    EXPECT_EQ(widget->font().family(), row.family);
    EXPECT_EQ(widget->font().pixelSize(), row.pixels);
    // Bold holds for every row, so the table has no column for it.
    EXPECT_TRUE(widget->font().bold());
    EXPECT_EQ(widget->font().italic(), row.italic);
    // Each kind of widget draws its text with a different palette role. Reading the wrong one
    // would compare a colour that the user never sees.
    const QPalette::ColorRole role = qobject_cast<QLineEdit*>(widget) != nullptr ? QPalette::Text
                                     : qobject_cast<QPushButton*>(widget) != nullptr
                                         ? QPalette::ButtonText
                                         : QPalette::WindowText;
    // Table colours are written as 0xRRGGBB, so 0x0000FF is blue, 0xFF0000 red and 0x00FFFF cyan.
    EXPECT_EQ(widget->palette().color(role), row.colour == kText
                                                 ? QApplication::palette(widget).color(role)
                                                 : QColor::fromRgb(row.colour));
  }

  // Tab goes through the controls in the designed order.
  const QStringList order{"closeBTN",   "titleEdit",  "ownerEdit", "yearEdit", "hourEdit",
                          "minuteEdit", "secondEdit", "nextBTN",   "openBTN",  "countEdit"};
  // Qt's focus chain is a ring that also holds widgets not in the designed order, so only the
  // listed names are kept. The loop tests its condition at the bottom because it starts on the
  // very control that ends it.
  QStringList chain;
  QWidget* at = Control("closeBTN");
  do {
    if (order.contains(at->objectName()) && !chain.contains(at->objectName()))
      chain << at->objectName();
    at = at->nextInFocusChain();
  } while (at != Control("closeBTN"));
  EXPECT_EQ(chain, order);

  // A screen reader names each edit by its label; the record number is not called a count.
  const struct {
    const char* edit;
    const char* name;
  } names[] = {{"titleEdit", "MOVIE  TITLE:"}, {"ownerEdit", "MOVIE  OWNER:"},
               {"hourEdit", "Hours:"},         {"minuteEdit", "Minutes"},
               {"secondEdit", "Seconds:"},     {"countEdit", "Video Count, record number"},
               {"yearEdit", "YEAR  PRODUCED:"}};
  for (const auto& [edit, name] : names) {
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(Control(edit));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), name) << edit;
  }
}

TEST_F(BrowseWindow, FirstShowingOffersOnlyOpenAndCloseThenOpenRevealsTheEmptyValues) {
  Write(kThree);
  BindAndShow();
  // The negated "or" demands that all seven are hidden. A plain !ValuesShown() would pass with
  // just one of them hidden.
  EXPECT_FALSE(Shows("titleEdit") || Shows("ownerEdit") || Shows("yearEdit") || Shows("hourEdit") ||
               Shows("minuteEdit") || Shows("secondEdit") || Shows("nextBTN"));
  for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7",
                           "Label8", "Label9", "countEdit", "openBTN", "closeBTN", "ErrorsSB"})
    EXPECT_TRUE(Shows(name)) << name;
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(QApplication::focusWidget(), Control("closeBTN")) << "first in tab order";

  Open();
  EXPECT_TRUE(ValuesShown());
  // Seven empty strings: OPEN FILE makes the boxes visible but reads no record into them.
  EXPECT_EQ(Values(), Shown(7, ""));
  EXPECT_EQ(Status(), "") << "a successful open says nothing";
}

TEST_F(BrowseWindow, PagesThroughEveryRecordToTheEndAndPastIt) {
  Write(kThree);
  BindAndShow();
  Open();
  for (const Shown& expected : {kFirst, kSecond, kThird}) {
    Next();
    EXPECT_EQ(Values(), expected);
    EXPECT_EQ(Status(), "");
  }
  Next();
  EXPECT_EQ(Status(), kEnd);
  EXPECT_EQ(Values(), Shown({"END", "HEAT", "MICHAEL", "1995", "2", "50", "0"}))
      << "the last record stays in view";
  // Pressed twice to show that the state after the end is stable: neither the message nor the
  // boxes change again.
  for (int press = 0; press < 2; ++press) {
    Next();
    EXPECT_EQ(Status(), kDefault);
    EXPECT_EQ(Values(), Shown({"END", "HEAT", "MICHAEL", "1995", "2", "50", "0"}));
  }
  EXPECT_TRUE(ValuesShown());
  EXPECT_EQ(record_files::readFile(Path()), kThree) << "browsing writes nothing";
}

TEST_F(BrowseWindow, AScreenReaderHearsEachRecordAndTheEndAsOneUtterance) {
  Write(kThree + recordBytes("GATTACA", "ANDREW", 1, 46, 59, 1997) +
        recordBytes("ODD", "FROM ELSEWHERE", 0, -5, 75, -1));
  BindAndShow();
  // Created after the window is up, so what is said on showing is not collected, but before Open.
  // Anything Open announced would turn up in the first Take and fail the comparison with record 1.
  vrtest::HeardAnnouncements heard;
  Open();
  // Each entry holds one string, so a record must arrive as a single utterance. Speech pads
  // minutes and seconds to two digits where the boxes do not: 2, 22, 5 is heard as 2:22:05. At the
  // end, the message and the new content of the count box are joined.
  const QStringList expected[] = {
      {"Record 1: title ALIEN, owner RIDLEY, year 1979, length 1:57:00."},
      {"Record 2: title BRAZIL, owner TERRY, year 1985, length 2:22:05."},
      {"Record 3: title HEAT, owner MICHAEL, year 1995, length 2:50:00."},
      {"Record 4: title GATTACA, owner ANDREW, year 1997, length 1:46:59."},
      // Values no length has are said as stored.
      {"Record 5: title ODD, owner FROM ELSEWHERE, year -1, length 0:-5:75."},
      {"The end of the file has been reached! Record number END"},
      {"Default file error!"},
  };
  for (const QStringList& utterance : expected) {
    Next();
    EXPECT_EQ(heard.Take(), utterance);
  }
  EXPECT_EQ(Values()[0], "END") << "the boxes show what they always did";
  EXPECT_EQ(Status(), kDefault);
}

TEST_F(BrowseWindow, AnEmptyFileEndsAtTheFirstPress) {
  Write("");
  BindAndShow();
  Open();
  Next();
  EXPECT_EQ(Status(), kEnd);
  // Only the count box changes at the end. No record was read before it, so the other six are
  // still blank.
  EXPECT_EQ(Values(), Shown({"END", "", "", "", "", "", ""}));
  Next();
  EXPECT_EQ(Status(), kDefault);
  EXPECT_EQ(Text("countEdit"), "END");
}

TEST_F(BrowseWindow, AnIncompleteLastRecordIsNeverShown) {
  // 330 bytes: three records and six bytes of a fourth that would show if read.
  Write(kThree + "TORNTL");
  BindAndShow();
  Open();
  for (int press = 0; press < 3; ++press) Next();
  EXPECT_EQ(Values(), kThird);
  // The fourth press finds 6 bytes where a record takes 108. That counts as the end of the file,
  // not as a read error.
  Next();
  EXPECT_EQ(Status(), kEnd);
  EXPECT_EQ(Values(), Shown({"END", "HEAT", "MICHAEL", "1995", "2", "50", "0"}));
}

TEST_F(BrowseWindow, ShowsAnyStoredBytesSafelyAndAsStored) {
  // A record per row, as any writer of the format might have left it.
  const struct {
    const char* what;
    std::string bytes;
    QString title, owner, year, hours, minutes, seconds;
  } rows[] = {
      {"no leading zeros", recordBytes("M", "O", 1, 5, 7, 1959), "M", "O", "1959", "1", "5", "7"},
      {"title of 40 bytes with no zero byte: not run into the owner",
       recordBytes(std::string(40, 'T'), "OWNER"), QString(40, 'T'), "OWNER", "0", "0", "0", "0"},
      {"owner of 52 bytes with no zero byte: not run into the length",
       recordBytes("X", std::string(52, 'O'), 0x41414141), "X", QString(52, 'O'), "0", "1094795585",
       "0", "0"},
      {"the longest title set() stores", recordBytes(std::string(38, 'L'), "O"), QString(38, 'L'),
       "O", "0", "0", "0", "0"},
      {"negative and extreme numbers", recordBytes("N", "O", INT_MIN, -1, INT_MAX, -1999), "N", "O",
       "-1999", "-2147483648", "-1", "2147483647"},
      {"length beyond its range, as stored", recordBytes("R", "O", 99, 75, 60, INT_MAX), "R", "O",
       "2147483647", "99", "75", "60"},
      {"not UTF-8: byte for byte as Latin-1", recordBytes("CAF\xC9", "M\xDCLLER"),
       QString::fromLatin1("CAF\xC9"), QString::fromLatin1("M\xDCLLER"), "0", "0", "0", "0"},
      {"UTF-8", recordBytes("CAF\xC3\x89", "\xE5\xAE\xAE\xE5\xB4\x8E"),
       QString::fromUtf8("CAF\xC3\x89"), QString::fromUtf8("\xE5\xAE\xAE\xE5\xB4\x8E"), "0", "0",
       "0", "0"},
      {"case and blanks kept", recordBytes("  lower Case ", " "), "  lower Case ", " ", "0", "0",
       "0", "0"},
      {"a leading byte order mark is text of the field, as in an export",
       recordBytes("\xEF\xBB\xBF"
                   "ABC",
                   "O"),
       QChar(0xFEFF) + QString("ABC"), "O", "0", "0", "0", "0"},
      {"empty texts", recordBytes("", ""), "", "", "0", "0", "0", "0"},
      {"bytes after the first zero are not shown", recordBytes(std::string("AB\0CD", 5), "O"), "AB",
       "O", "0", "0", "0", "0"},
  };
  // All rows go into one file and are read in one pass, so a record that was skipped or read at
  // the wrong length would also upset the rows after it.
  std::string file;
  for (const auto& row : rows) file += row.bytes;
  Write(file);
  BindAndShow();
  Open();
  int number = 0;
  for (const auto& row : rows) {
    Next();
    EXPECT_EQ(Values(), Shown({QString::number(++number), row.title, row.owner, row.year, row.hours,
                               row.minutes, row.seconds}))
        << row.what;
    EXPECT_EQ(static_cast<QLineEdit*>(Control("titleEdit"))->cursorPosition(), 0)
        << "a long title is shown from its start";
  }
  Next();
  EXPECT_EQ(Status(), kEnd);
}

TEST_F(BrowseWindow, OpenAgainStartsANewPassNumberedFromOne) {
  Write(kThree);
  BindAndShow();
  Open();
  Next();
  Next();
  Open();  // mid-pass
  Next();
  EXPECT_EQ(Values(), kFirst);
  for (int press = 0; press < 3; ++press) Next();
  // The steps below rely on this message standing in the bar before the file is opened again.
  ASSERT_EQ(Status(), kEnd);

  // After the end, and over a record another writer appended meanwhile.
  Append(recordBytes("UP", "LATE", 0, 1, 2, 2024));
  Open();
  EXPECT_EQ(Status(), kEnd) << "a success clears no message";
  EXPECT_EQ(Text("countEdit"), "END") << "the open leaves the texts alone";
  for (const Shown& expected : {kFirst, kSecond, kThird}) {
    Next();
    EXPECT_EQ(Values(), expected);
  }
  // The earlier pass met the end at its fourth press. The new pass finds the appended record there
  // and numbers it 4.
  Next();
  EXPECT_EQ(Values(), Shown({"4", "UP", "LATE", "2024", "0", "1", "2"}));
}

TEST_F(BrowseWindow, CountInTheEntryWindowLeavesThePassWhereItWas) {
  Write(kThree);
  BindAndShow();
  Open();
  Next();
  DisplayAllF->widget()->hide();

  ASSERT_TRUE(vrtest::ShowActive(GetSelectionF));
  // Button2 is COUNT, which goes through the whole file while the browse pass is still open at
  // record 1.
  Click(Find(GetSelectionF, "Button2"));
  EXPECT_EQ(Find<QLineEdit>(GetSelectionF, "countEdit")->text(), "3");
  EXPECT_EQ(vrtest::Shown(GetSelectionF->ErrorsSB), "");
  GetSelectionF->widget()->hide();

  ASSERT_TRUE(vrtest::ShowActive(DisplayAllF));
  // Showing record 2 proves that the count neither moved the pass nor ended it. Had it restarted
  // the pass, ALIEN would come up again.
  Next();
  EXPECT_EQ(Values(), kSecond);
  EXPECT_EQ(Status(), "");
}

TEST_F(BrowseWindow, CloseAndShowAgainContinuesWhereTheUserLeftOff) {
  Write(kThree);
  ASSERT_TRUE(vrtest::ShowActive(MainForm));
  vrtest::Type(Find(MainForm, "FileNameEDT"), QString::fromStdString(Path()));
  Click(Find(MainForm, "FileNameBTN"));
  QWidget* display = Find(MainForm, "DisplayBTN");
  ASSERT_TRUE(display->isVisible());

  // The main window shows the browse window as a modal one, so the steps run in a callback while
  // it is up. Each callback ends by closing the window, which lets the click return.
  vrtest::ClickThenInModal(display, [&](QWidget*) {
    Open();
    Next();
    Click(Control("closeBTN"));
  });
  EXPECT_FALSE(DisplayAllF->widget()->isVisible());

  vrtest::ClickThenInModal(display, [&](QWidget* modal) {
    EXPECT_TRUE(ValuesShown());
    EXPECT_EQ(Values(), kFirst);
    Next();
    EXPECT_EQ(Values(), kSecond);
    modal->close();  // the frame's close box does the same
  });

  // The third showing resumes after record 2, so the first press reaches HEAT and the second the
  // end.
  vrtest::ClickThenInModal(display, [&](QWidget*) {
    EXPECT_EQ(Values(), kSecond);
    Next();
    Next();
    EXPECT_EQ(Status(), kEnd);
    Click(Control("closeBTN"));
  });

  vrtest::ClickThenInModal(display, [&](QWidget*) {
    EXPECT_EQ(Status(), kEnd) << "the message is still there";
    EXPECT_EQ(Text("countEdit"), "END");
    Click(Control("closeBTN"));
  });
}

// Return presses NEXT once OPEN FILE has shown it, wherever the focus is; before that it presses
// nothing. Escape is CLOSE.
TEST_F(BrowseWindow, ReturnPressesNextOnceShownAndEscapeCloses) {
  Write(kThree);
  BindAndShow();
  ASSERT_EQ(QApplication::focusWidget(), Control("closeBTN"));
  // The focus is on CLOSE here, so a Return that pressed the focused button would hide the window.
  vrtest::Press(Control("closeBTN"), Qt::Key_Return);
  EXPECT_TRUE(DisplayAllF->widget()->isVisible());
  EXPECT_FALSE(ValuesShown());
  EXPECT_EQ(Values(), Shown(7, ""));
  Open();
  for (const Shown& expected : {kFirst, kSecond, kThird}) {
    // Return is sent to OPEN FILE itself. If it pressed that button, a new pass would start and
    // the boxes would not move on to the next record.
    vrtest::Press(Control("openBTN"), Qt::Key_Return);
    EXPECT_EQ(Values(), expected);
  }
  // The three records are used up, so Return from inside an edit must be the press that meets the
  // end.
  Control("titleEdit")->setFocus(Qt::OtherFocusReason);
  vrtest::Press(Control("titleEdit"), Qt::Key_Return);
  EXPECT_EQ(Status(), kEnd);
  EXPECT_EQ(Text("countEdit"), "END");
  vrtest::Press(Control("titleEdit"), Qt::Key_Escape);
  EXPECT_FALSE(DisplayAllF->widget()->isVisible());
  EXPECT_EQ(record_files::readFile(Path()), kThree);
}

TEST_F(BrowseWindow, AFileRemovedAfterBindingCannotBeOpened) {
  Write(kThree);
  BindAndShow();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(Path())));
  Open();
  EXPECT_EQ(Status(), kReadError);
  EXPECT_TRUE(ValuesShown()) << "shown whatever the open's outcome";
  // After a failed open, NEXT gives the default error and leaves the count box blank. It does not
  // write END, since no pass reached an end.
  Next();
  EXPECT_EQ(Status(), kDefault);
  EXPECT_EQ(Values(), Shown(7, ""));

  // Once the file is back, a new open reads it from the first record.
  Write(kThree);
  // The failed open does not stick: neither rebinding the name nor showing the window again is
  // needed.
  Open();
  Next();
  EXPECT_EQ(Values(), kFirst);
}

TEST_F(BrowseWindow, OpenWithNoNameBoundSaysSo) {
  // Shown directly, because BindAndShow would bind a name first.
  ASSERT_TRUE(vrtest::ShowActive(DisplayAllF));
  Open();
  EXPECT_EQ(Status(), "File Name is unset!");
  EXPECT_TRUE(ValuesShown());
  Next();
  EXPECT_EQ(Status(), kReadError) << "a read with no pass open fails as a read";
}

}  // namespace
