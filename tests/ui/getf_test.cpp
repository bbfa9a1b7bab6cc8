// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The entry window, driven as a user would on the offscreen platform: the name is bound through
// the main window, the six boxes are typed into key by key, and what lands in the file is compared
// with records built from bytes. The one file manager binds one name per run, so every test needs
// a process of its own: CTest runs them so; run a single case by hand (--gtest_filter).
#include "ui/getf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <array>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/storage/record_files.h"
#include "tests/support/gui_test.h"
#include "ui/mainf.h"

namespace {

using record_files::recordBytes;
using vrtest::Click;
using vrtest::Find;

constexpr const char* kIncomplete = "All data must be entered to Submit!";

// The six data boxes in the order SUBMIT checks them.
constexpr std::array<const char*, 6> kDataEdits = {"titleEdit", "ownerEdit",  "yearEdit",
                                                   "hourEdit",  "minuteEdit", "secondEdit"};
using Typed = std::array<const char*, 6>;

class EntryWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    Application->CreateForm(MainForm);
    Application->CreateForm(GetSelectionF);
    ASSERT_TRUE(vrtest::ShowActive(MainForm));
  }

  // Binds name through the main window, as the user does before the entry window is offered.
  void Bind(const QString& name) {
    vrtest::Type(Find(MainForm, "FileNameEDT"), name);
    Click(Find(MainForm, "FileNameBTN"));
    ASSERT_TRUE(Find(MainForm, "GetBTN")->isVisible()) << "binding " << name.toStdString();
  }
  void BindAndShow(const QString& name = "videos.dat") {
    Bind(name);
    ASSERT_TRUE(vrtest::ShowActive(GetSelectionF));
  }

  QLineEdit* Edit(const char* name) {
    auto* edit = Find<QLineEdit>(GetSelectionF, name);
    EXPECT_NE(edit, nullptr) << name;
    return edit;
  }
  QWidget* Button(const char* name) {
    QWidget* button = Find<QPushButton>(GetSelectionF, name);
    EXPECT_NE(button, nullptr) << name;
    return button;
  }
  void Fill(const Typed& typed) {
    for (std::size_t i = 0; i < kDataEdits.size(); ++i) {
      Edit(kDataEdits[i])->clear();
      vrtest::Type(Edit(kDataEdits[i]), QString::fromUtf8(typed[i]));
    }
  }
  void Submit() { Click(Button("Button1")); }
  void Count() { Click(Button("Button2")); }
  Typed Complete() const { return {"Casablanca", "Rick Blaine", "1942", "1", "42", "5"}; }
  std::string CompleteRecord() const {
    return recordBytes("CASABLANCA", "RICK BLAINE", 1, 42, 5, 1942);
  }

  QStringList DataTexts() {
    QStringList texts;
    for (const char* name : kDataEdits) texts << Edit(name)->text();
    return texts;
  }
  static QStringList TextsOf(const Typed& typed) {
    QStringList texts;
    for (const char* text : typed) texts << QString::fromUtf8(text);
    return texts;
  }
  QString Status() { return vrtest::Shown(GetSelectionF->ErrorsSB); }
  QString CountShown() { return Edit("countEdit")->text(); }
  std::string Path(const char* name = "videos.dat") const {
    return dir_.filePath(name).toStdString();
  }
  std::string FileBytes(const char* name = "videos.dat") const {
    return record_files::readFile(Path(name));
  }

  QTemporaryDir dir_;
  vrtest::ShownExceptions errors_;
};

// --- The window as it first shows

struct Place {
  const char* name;
  QRect geometry;
  const char* caption;  // a button's or label's text; edits start empty
  const char* family;
  int pixels;
  bool bold;
  bool italic;
  const char* labels;  // the edit a label names for screen readers
};

const Place kLayout[] = {
    {"titleEdit", {16, 40, 121, 21}, "", "MS Sans Serif", 11, false, false, nullptr},
    {"ownerEdit", {16, 96, 121, 21}, "", "MS Sans Serif", 11, false, false, nullptr},
    {"yearEdit", {16, 152, 121, 21}, "", "MS Sans Serif", 11, false, false, nullptr},
    {"hourEdit", {152, 40, 41, 21}, "", "MS Sans Serif", 11, false, false, nullptr},
    {"minuteEdit", {216, 40, 41, 21}, "", "MS Sans Serif", 11, false, false, nullptr},
    {"secondEdit", {280, 40, 41, 21}, "", "MS Sans Serif", 11, false, false, nullptr},
    {"Button1", {160, 152, 75, 25}, "SUBMIT", "MS Sans Serif", 11, true, false, nullptr},
    {"Button2", {248, 152, 75, 25}, "COUNT", "MS Sans Serif", 11, true, false, nullptr},
    {"CloseBTN", {344, 40, 73, 137}, "CLOSE", "MS Sans Serif", 16, true, false, nullptr},
    {"countEdit", {288, 96, 33, 21}, "", "MS Sans Serif", 11, false, false, nullptr},
    {"Label1", {16, 16, 63, 24}, "TITLE:", "MS Sans Serif", 19, true, false, "titleEdit"},
    {"Label2", {16, 72, 85, 24}, "OWNER:", "MS Sans Serif", 19, true, false, "ownerEdit"},
    {"Label8", {16, 128, 127, 24}, "YEAR MADE:", "MS Sans Serif", 19, true, false, "yearEdit"},
    {"Label4", {152, 24, 31, 13}, "Hours:", "MS Sans Serif", 11, false, false, "hourEdit"},
    {"Label5", {216, 24, 37, 13}, "Minutes", "MS Sans Serif", 11, false, false, "minuteEdit"},
    {"Label6", {280, 24, 45, 13}, "Seconds:", "MS Sans Serif", 11, false, false, "secondEdit"},
    {"Label3", {200, 32, 11, 37}, ":", "MS Sans Serif", 32, true, false, nullptr},
    {"Label9", {264, 32, 11, 37}, ":", "MS Sans Serif", 32, true, false, nullptr},
    {"Label7", {152, 96, 114, 20}, "Video Count:", "MS Sans Serif", 16, true, true, "countEdit"},
    {"ErrorsSB", {0, 192, 423, 37}, "", "Times New Roman", 24, true, false, nullptr},
};

QString CaptionOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  return "?";
}

TEST_F(EntryWindow, FirstShowingMatchesTheLayout) {
  BindAndShow();
  QWidget* window = GetSelectionF->widget();
  EXPECT_EQ(window->windowTitle(), "Get the happy, feel - nice data!");
  EXPECT_EQ(window->pos(), QPoint(215, 156));
  EXPECT_EQ(window->size(), QSize(423, 229));
  for (const Place& place : kLayout) {
    SCOPED_TRACE(place.name);
    QWidget* widget = Find(GetSelectionF, place.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    if (qobject_cast<QLabel*>(widget) != nullptr && widget != GetSelectionF->ErrorsSB->widget()) {
      // A label grows when the font standing in for its family is wider, never shrinks or moves.
      EXPECT_EQ(widget->pos(), place.geometry.topLeft());
      EXPECT_GE(widget->width(), place.geometry.width());
      EXPECT_GE(widget->height(), place.geometry.height());
      EXPECT_GE(widget->width(), widget->sizeHint().width()) << "the whole caption shows";
    } else {
      EXPECT_EQ(widget->geometry(), place.geometry);
    }
    EXPECT_EQ(CaptionOf(widget), place.caption);
    EXPECT_EQ(widget->font().family(), place.family);
    EXPECT_EQ(widget->font().pixelSize(), place.pixels);
    EXPECT_EQ(widget->font().bold(), place.bold);
    EXPECT_EQ(widget->font().italic(), place.italic);
    if (place.labels != nullptr) {
      auto* label = static_cast<QLabel*>(widget);
      EXPECT_EQ(label->buddy(), Edit(place.labels));
      EXPECT_EQ(Edit(place.labels)->accessibleName(), QString(place.caption));
    }
  }
  EXPECT_EQ(Find(GetSelectionF, "ErrorsSB")->palette().color(QPalette::WindowText),
            QColor(0, 255, 0));
  EXPECT_EQ(Status(), "");
}

TEST_F(EntryWindow, TabWalksTheBoxesThenTheButtonsThenTheCount) {
  BindAndShow();
  const char* order[] = {"titleEdit",  "ownerEdit",  "yearEdit", "hourEdit",
                         "minuteEdit", "secondEdit", "Button1",  "Button2",
                         "CloseBTN",   "countEdit",  "titleEdit"};
  EXPECT_EQ(QApplication::focusWidget(), Edit("titleEdit")) << "the first box has the focus";
  for (std::size_t i = 1; i < std::size(order); ++i) {
    vrtest::Press(GetSelectionF->widget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), order[i]) << "after " << order[i - 1];
  }
}

// --- SUBMIT: what the user types against what lands in the file

struct SubmitCase {
  const char* name;
  Typed typed;         // title, owner, year, hours, minutes, seconds
  std::string stored;  // the record that lands, or "" when nothing is written
  const char* status;  // what the status bar shows afterwards
  const char* error;   // what the application's error display shows, or ""
};

// 60 characters in mixed case: more than either text field keeps.
const std::string kLong60 =
    "Abcdefghij"
    "klmnopqrst"
    "uvwxyzABCD"
    "EFGHIJKLMN"
    "OPQRSTUVWX"
    "yz01234567";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::vector<SubmitCase> SubmitCases() {
  return {
      {"Complete",
       {"Casablanca", "Rick Blaine", "1942", "1", "42", "5"},
       recordBytes("CASABLANCA", "RICK BLAINE", 1, 42, 5, 1942),
       "",
       ""},
      {"TitleEmpty", {"", "o", "1", "1", "1", "1"}, "", kIncomplete, ""},
      {"OwnerEmpty", {"t", "", "1", "1", "1", "1"}, "", kIncomplete, ""},
      {"YearEmpty", {"t", "o", "", "1", "1", "1"}, "", kIncomplete, ""},
      {"HoursEmpty", {"t", "o", "1", "", "1", "1"}, "", kIncomplete, ""},
      {"MinutesEmpty", {"t", "o", "1", "1", "", "1"}, "", kIncomplete, ""},
      {"SecondsEmpty", {"t", "o", "1", "1", "1", ""}, "", kIncomplete, ""},
      // An empty box is caught before any number is looked at.
      {"EmptyBeforeBadNumber", {"t", "o", "x", "y", "z", ""}, "", kIncomplete, ""},
      {"BlankTitleAndOwnerAreFilled",
       {" ", "  ", "2001", "0", "0", "0"},
       recordBytes(" ", "  ", 0, 0, 0, 2001),
       "",
       ""},
      {"BlankYear", {"t", "o", " ", "1", "1", "1"}, "", "", "' ' is not a valid integer value"},
      {"BlanksAroundHours",
       {"t", "o", "1", " 1", "1", "1"},
       "",
       "",
       "' 1' is not a valid integer value"},
      {"YearIsConvertedFirst",
       {"t", "o", "abc", "def", "1", "1"},
       "",
       "",
       "'abc' is not a valid integer value"},
      {"HoursBeforeMinutes",
       {"t", "o", "1", "h", "m", "s"},
       "",
       "",
       "'h' is not a valid integer value"},
      {"MinutesBeforeSeconds",
       {"t", "o", "1", "1", "1.5", "s"},
       "",
       "",
       "'1.5' is not a valid integer value"},
      {"SecondsLast",
       {"t", "o", "1", "1", "1", "0x10"},
       "",
       "",
       "'0x10' is not a valid integer value"},
      {"YearAbove32Bits",
       {"t", "o", "2147483648", "1", "1", "1"},
       "",
       "",
       "'2147483648' is not a valid integer value"},
      {"ExtremeYears",
       {"t", "o", "-2147483648", "0", "0", "0"},
       recordBytes("T", "O", 0, 0, 0, INT32_MIN),
       "",
       ""},
      {"AboveRangeBecomesZero",
       {"t", "o", "1999", "24", "60", "75"},
       recordBytes("T", "O", 0, 0, 0, 1999),
       "",
       ""},
      {"TopOfRangeIsKept",
       {"t", "o", "1999", "23", "59", "59"},
       recordBytes("T", "O", 23, 59, 59, 1999),
       "",
       ""},
      {"NegativesAreStoredAsTyped",
       {"t", "o", "-1999", "-5", "-1", "-59"},
       recordBytes("T", "O", -5, -1, -59, -1999),
       "",
       ""},
      {"SixtyCharactersAreCut",
       {kLong60.c_str(), kLong60.c_str(), "1", "1", "1", "1"},
       recordBytes(Upper(kLong60.substr(0, 38)), Upper(kLong60.substr(0, 49)), 1, 1, 1, 1),
       "",
       ""},
  };
}

void PrintTo(const SubmitCase& row, std::ostream* out) {
  *out << row.name;
}

class EntrySubmit : public EntryWindow, public testing::WithParamInterface<SubmitCase> {};

TEST_P(EntrySubmit, StoresWhatWasTypedOrNothing) {
  const SubmitCase& row = GetParam();
  BindAndShow();
  Fill(row.typed);
  Submit();
  EXPECT_EQ(FileBytes(), row.stored);
  if (row.stored.empty()) {
    EXPECT_EQ(DataTexts(), TextsOf(row.typed)) << "the boxes keep what was typed";
  } else {
    EXPECT_EQ(DataTexts(), QStringList(6, QString())) << "a stored video clears the boxes";
  }
  EXPECT_EQ(Status(), row.status);
  EXPECT_EQ(errors_.Messages(), *row.error ? QStringList{row.error} : QStringList{});
  EXPECT_EQ(CountShown(), "") << "SUBMIT never touches the count";
}

INSTANTIATE_TEST_SUITE_P(Inputs, EntrySubmit, testing::ValuesIn(SubmitCases()),
                         [](const testing::TestParamInfo<SubmitCase>& info) {
                           return std::string(info.param.name);
                         });

// A paste of 2 MB that is no number: the message quotes its start only, and nothing is stored.
TEST_F(EntryWindow, AHugePasteIntoYearMadeIsQuotedByItsStart) {
  BindAndShow();
  Fill({"Casablanca", "Rick Blaine", "", "1", "42", "5"});
  const QString pasted = "Nineteen forty-two, " + QString(2 << 20, 'x');
  QApplication::clipboard()->setText(pasted);
  Edit("yearEdit")->setFocus(Qt::OtherFocusReason);
  vrtest::Press(Edit("yearEdit"), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Edit("yearEdit")->text().size(), pasted.size());
  Submit();
  EXPECT_EQ(errors_.Messages(),
            QStringList{"'" + pasted.left(32) + QChar(0x2026) + "' is not a valid integer value"});
  EXPECT_EQ(FileBytes(), "");
}

TEST_F(EntryWindow, ABadNumberCanBeMendedAndSubmittedAgain) {
  BindAndShow();
  Typed typed = Complete();
  typed[3] = "one";
  Fill(typed);
  Submit();
  ASSERT_EQ(errors_.Messages(), QStringList{"'one' is not a valid integer value"});
  EXPECT_EQ(FileBytes(), "");
  EXPECT_TRUE(GetSelectionF->widget()->isVisible());

  Edit("hourEdit")->clear();
  vrtest::Type(Edit("hourEdit"), "1");
  Submit();
  EXPECT_EQ(FileBytes(), CompleteRecord());
  EXPECT_EQ(errors_.Messages().size(), 1);
}

TEST_F(EntryWindow, AMessageOutlivesALaterSuccess) {
  BindAndShow();
  Submit();  // every box empty, as at the first showing
  ASSERT_EQ(Status(), kIncomplete);
  EXPECT_EQ(FileBytes(), "");
  Fill(Complete());
  Submit();
  EXPECT_EQ(FileBytes(), CompleteRecord());
  EXPECT_EQ(Status(), kIncomplete);
}

// --- COUNT

TEST_F(EntryWindow, CountFollowsTheRecordsInTheFile) {
  BindAndShow();
  Count();
  EXPECT_EQ(CountShown(), "0");
  Fill(Complete());
  Submit();
  EXPECT_EQ(CountShown(), "0") << "the old count stands until COUNT";
  Count();
  EXPECT_EQ(CountShown(), "1");
  EXPECT_EQ(Status(), "");
}

TEST_F(EntryWindow, AScreenReaderHearsTheCountAStoredVideoAndEachMessage) {
  BindAndShow();
  vrtest::HeardAnnouncements heard;
  Count();
  EXPECT_EQ(heard.Take(), QStringList{"Video Count 0"});
  Fill(Complete());
  Submit();
  EXPECT_EQ(heard.Take(), QStringList{"Video stored."});
  Count();
  EXPECT_EQ(heard.Take(), QStringList{"Video Count 1"});
  // The same message twice is heard twice: each press has its answer.
  for (int press = 0; press < 2; ++press) {
    Submit();
    EXPECT_EQ(heard.Take(), QStringList{"All data must be entered to Submit!"});
  }
  EXPECT_EQ(CountShown(), "1");
  EXPECT_EQ(Status(), "All data must be entered to Submit!");
}

TEST_F(EntryWindow, CountSkipsATornTailAndGrowsByOne) {
  std::string old;
  for (int i = 0; i < 3; ++i) old += recordBytes("OLD", "OWNER", i, i, i, 1990 + i);
  record_files::writeFile(Path(), old + recordBytes("TORN", "OFF").substr(0, 50));
  BindAndShow();
  Count();
  EXPECT_EQ(CountShown(), "3");
  Fill(Complete());
  Submit();
  Count();
  EXPECT_EQ(CountShown(), "4");
  const std::string bytes = FileBytes();
  EXPECT_EQ(bytes.substr(0, old.size()), old) << "no stored record is touched";
  ASSERT_GE(bytes.size(), old.size() + 108);
  EXPECT_EQ(bytes.substr(bytes.size() - 108), CompleteRecord());
}

TEST_F(EntryWindow, CountOnADeletedFileSaysSoAndKeepsTheLastCount) {
  BindAndShow();
  Count();
  ASSERT_EQ(CountShown(), "0");
  ASSERT_TRUE(QFile::remove(QString::fromStdString(Path())));
  Count();
  EXPECT_EQ(Status(), "Error opening for reading");
  EXPECT_EQ(CountShown(), "0");
}

TEST_F(EntryWindow, WithNoNameBoundBothActionsSaySo) {
  ASSERT_TRUE(vrtest::ShowActive(GetSelectionF));
  Count();
  EXPECT_EQ(Status(), "File Name is unset!");
  EXPECT_EQ(CountShown(), "");
  GetSelectionF->ErrorsSB->SimplePanel = false;
  Fill(Complete());
  Submit();
  EXPECT_EQ(Status(), "File Name is unset!");
  EXPECT_EQ(DataTexts(), TextsOf(Complete()));
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

// --- Files that refuse the record

// Lowers the process's file-size limit to `bytes` while it lives, with SIGXFSZ ignored, so that a
// write past it fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &normal_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = normal_;
    lowered.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &normal_);
    ::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit normal_{};
  sighandler_t previous_;
  bool set_ = false;
};

TEST_F(EntryWindow, ARefusedWriteStoresNothingAndKeepsTheText) {
  BindAndShow();
  const FileSizeLimit full(0);  // every write to the file fails
  ASSERT_TRUE(full.set());
  const Typed typed = {kLong60.c_str(), "Mixed Case Owner", "1942", "1", "2", "3"};
  Fill(typed);
  Submit();
  EXPECT_EQ(Status(), "Default file error!");
  EXPECT_EQ(DataTexts(), TextsOf(typed)) << "nothing typed is lost, not even its case";
  // The failed write is never closed, so the output stays failed for the rest of the run.
  Submit();
  EXPECT_EQ(Status(), "Error opening file for writing!");
  EXPECT_EQ(DataTexts(), TextsOf(typed));
  EXPECT_TRUE(errors_.Messages().isEmpty());
  EXPECT_EQ(FileBytes(), "");
}

// Another process keeps the file's write lock for longer than SUBMIT waits (a long import, say):
// that SUBMIT fails, and once the lock is free the next one stores.
TEST_F(EntryWindow, AfterALockWaitRanOutTheNextSubmitStores) {
  BindAndShow();
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const std::string file = Path();
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(release[1]);
    const int fd = ::open(file.c_str(), O_RDONLY);
    char c;
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(locked[1], "l", 1) == 1;
    while (held && ::read(release[0], &c, 1) < 0) {  // until this process lets go
    }
    ::_exit(held ? 0 : 1);
  }
  ::close(locked[1]);
  ::close(release[0]);
  char c;
  ASSERT_EQ(::read(locked[0], &c, 1), 1) << "the other process holds the lock";
  Fill(Complete());
  Submit();
  EXPECT_EQ(Status(), "Default file error!");
  EXPECT_EQ(DataTexts(), TextsOf(Complete()));
  EXPECT_EQ(FileBytes(), "");

  ::close(release[1]);
  int status = 0;
  ::waitpid(holder, &status, 0);
  ::close(locked[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Submit();
  EXPECT_EQ(FileBytes(), CompleteRecord());
  EXPECT_EQ(DataTexts(), QStringList(6, ""));
  EXPECT_TRUE(errors_.Messages().isEmpty());
}

TEST_F(EntryWindow, AFolderInPlaceOfTheFileRefusesBothActions) {
  BindAndShow();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(Path())));
  ASSERT_TRUE(QDir(dir_.path()).mkdir("videos.dat"));
  Fill(Complete());
  Submit();
  EXPECT_EQ(Status(), "Error opening file for writing!");
  EXPECT_EQ(DataTexts(), TextsOf(Complete()));
  Count();
  EXPECT_EQ(Status(), "Error opening for reading");
  EXPECT_EQ(CountShown(), "");
}

// A file that is not a record file put at the bound name (another program's CSV saved over it):
// SUBMIT reports the failed open for writing and changes no byte of it. One case per run: the
// failed open stays on the output for the rest of the run.
TEST_F(EntryWindow, SubmitRefusesAFileThatIsNotARecordFile) {
  const std::string csv =
      "title,owner,hours,minutes,seconds,year\nALIEN,ME,1,52,30,1979\nHEAT,YOU,2,50,0,1995\n";
  BindAndShow();
  record_files::writeFile(Path(), csv);
  Fill(Complete());
  Submit();
  EXPECT_EQ(Status(), "Error opening file for writing!");
  EXPECT_EQ(DataTexts(), TextsOf(Complete()));
  EXPECT_EQ(FileBytes(), csv);
  EXPECT_TRUE(errors_.Messages().isEmpty());
}

// --- Closing and showing again, through the main window's "&Get Selection"

TEST_F(EntryWindow, CloseBlanksTheMessageTheCloseBoxLeavesIt) {
  Bind("videos.dat");
  QWidget* getButton = Find(MainForm, "GetBTN");
  vrtest::ClickThenInModal(getButton, [&](QWidget*) {
    Submit();
    EXPECT_EQ(Status(), kIncomplete);
    Click(Button("CloseBTN"));
  });
  EXPECT_FALSE(GetSelectionF->widget()->isVisible());
  vrtest::ClickThenInModal(getButton, [&](QWidget* modal) {
    EXPECT_EQ(Status(), "") << "CLOSE blanked the bar";
    Submit();
    modal->close();  // the frame's close box
  });
  EXPECT_FALSE(GetSelectionF->widget()->isVisible());
  vrtest::ClickThenInModal(getButton, [&](QWidget* modal) {
    EXPECT_EQ(Status(), kIncomplete) << "the close box left the message standing";
    modal->close();
  });
}

// Return in each of the seven boxes stores the video typed, as SUBMIT does, and the focus goes
// back to the title box for the next one; an incomplete one is refused with SUBMIT's message.
TEST_F(EntryWindow, ReturnInAnyBoxPressesSubmit) {
  BindAndShow();
  std::string stored;
  for (const char* box : {"titleEdit", "ownerEdit", "yearEdit", "hourEdit", "minuteEdit",
                          "secondEdit", "countEdit"}) {
    SCOPED_TRACE(box);
    Fill(Complete());
    Edit(box)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(Edit(box), Qt::Key_Return);
    stored += CompleteRecord();
    EXPECT_EQ(FileBytes(), stored);
    EXPECT_EQ(DataTexts(), QStringList(6, ""));
    EXPECT_EQ(QApplication::focusWidget(), Edit("titleEdit"));
  }
  Fill({"Psycho", "Norman", "1960", "1", "49", ""});
  QTest::keyClick(Edit("titleEdit"), Qt::Key_Return);
  EXPECT_EQ(Status(), kIncomplete);
  EXPECT_EQ(FileBytes(), stored);
}

// Escape is CLOSE, not the close box: the message is blanked for the next showing, and what the
// boxes hold stays.
TEST_F(EntryWindow, EscapeClosesAsCloseDoes) {
  Bind("videos.dat");
  const Typed partial = {"Vertigo", "Scottie", "1958", "2", "8", ""};
  QWidget* getButton = Find(MainForm, "GetBTN");
  vrtest::ClickThenInModal(getButton, [&](QWidget*) {
    Fill(partial);
    Submit();
    EXPECT_EQ(Status(), kIncomplete);
    QTest::keyClick(Edit("secondEdit"), Qt::Key_Escape);
  });
  EXPECT_FALSE(GetSelectionF->widget()->isVisible());
  vrtest::ClickThenInModal(getButton, [&](QWidget* modal) {
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(DataTexts(), TextsOf(partial));
    modal->close();
  });
  EXPECT_EQ(FileBytes(), "");
}

TEST_F(EntryWindow, TheBoxesAndTheCountSurviveAnotherShowing) {
  Bind("videos.dat");
  const Typed partial = {"Vertigo", "Scottie", "1958", "2", "8", ""};
  QWidget* getButton = Find(MainForm, "GetBTN");
  vrtest::ClickThenInModal(getButton, [&](QWidget*) {
    Count();
    Fill(partial);
    Click(Button("CloseBTN"));
  });
  vrtest::ClickThenInModal(getButton, [&](QWidget* modal) {
    EXPECT_EQ(DataTexts(), TextsOf(partial));
    EXPECT_EQ(CountShown(), "0");
    vrtest::Type(Edit("secondEdit"), "9");
    Submit();
    modal->close();
  });
  EXPECT_EQ(FileBytes(), recordBytes("VERTIGO", "SCOTTIE", 2, 8, 9, 1958));
}

}  // namespace
