// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The main window, driven as a user would on the offscreen platform. The one file manager binds
// one name per run, so every test needs a process of its own: CTest runs them so (one process
// per test case); run a single case when starting the binary by hand (--gtest_filter).
#include "ui/mainf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

#include "tests/storage/record_files.h"
#include "tests/support/gui_test.h"
#include "ui/displayf.h"
#include "ui/getf.h"

namespace {

using vrtest::Click;
using vrtest::Find;
using vrtest::Shown;

const QString kCredits = "Student * COMP 1010 * Exercise 5 * 12 May 2003 * Instructor";

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));  // relative names land in the test's folder
    Application->CreateForm(MainForm);
    Application->CreateForm(GetSelectionF);
    Application->CreateForm(DisplayAllF);
    ASSERT_TRUE(vrtest::ShowActive(MainForm));
  }

  QWidget* Control(const char* name) {
    QWidget* widget = Find(MainForm, name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  bool Shows(const char* name) { return Control(name)->isVisible(); }
  bool Unbound() {
    return Shows("FileNameLBL") && Shows("FileNameEDT") && Shows("FileNameBTN") &&
           !Shows("GetBTN") && !Shows("DisplayBTN") && Shows("QuitBTN") && Shows("ErrorsSB");
  }
  bool Bound() {
    return !Shows("FileNameLBL") && !Shows("FileNameEDT") && !Shows("FileNameBTN") &&
           Shows("GetBTN") && Shows("DisplayBTN") && Shows("QuitBTN") && Shows("ErrorsSB");
  }

  // Replaces what the box holds with name and presses "&Set File Name".
  void SetFileName(const QString& name) {
    auto* edit = static_cast<QLineEdit*>(Control("FileNameEDT"));
    edit->clear();
    vrtest::Type(edit, name);
    Click(Control("FileNameBTN"));
  }
  QString Status() { return Shown(MainForm->ErrorsSB); }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QStringList Files() const {
    return QDir(dir_.path())
        .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QTemporaryDir dir_;
};

TEST_F(MainWindow, StartsUnboundWithTheCreditsLine) {
  QWidget* window = MainForm->widget();
  EXPECT_EQ(window->windowTitle(), "Main Form of Final Death!");
  EXPECT_EQ(window->size(), QSize(359, 151));
  EXPECT_EQ(window->pos(), QPoint(321, 135));
  EXPECT_EQ(static_cast<QLabel*>(Control("FileNameLBL"))->text(), "Enter File Name:");
  EXPECT_EQ(static_cast<QPushButton*>(Control("FileNameBTN"))->text(), "&Set File Name");
  EXPECT_EQ(static_cast<QPushButton*>(Control("QuitBTN"))->text(), "&Quit");
  EXPECT_TRUE(static_cast<QLineEdit*>(Control("FileNameEDT"))->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), Control("FileNameEDT"));
  EXPECT_TRUE(Unbound());
  EXPECT_EQ(Status(), kCredits);
  EXPECT_EQ(Status().split(" * ").size(), 5);
  // The two modal windows exist, hidden, from the start.
  EXPECT_FALSE(GetSelectionF->widget()->isVisible());
  EXPECT_FALSE(DisplayAllF->widget()->isVisible());
}

TEST_F(MainWindow, ANewNameCreatesAnEmptyFileAndOffersTheOtherWindows) {
  SetFileName(Path("clips.dat"));
  ASSERT_TRUE(QFile::exists(Path("clips.dat")));
  EXPECT_EQ(QFile(Path("clips.dat")).size(), 0);
  EXPECT_TRUE(Bound());
  EXPECT_EQ(Status(), kCredits) << "a success leaves the status bar alone";
  EXPECT_EQ(static_cast<QPushButton*>(Control("GetBTN"))->text(), "&Get Selection");
  EXPECT_EQ(static_cast<QPushButton*>(Control("DisplayBTN"))->text(), "&Display all");
}

TEST_F(MainWindow, AfterBindingTheFocusGoesOnToGetSelection) {
  vrtest::HeardAnnouncements heard;
  SetFileName("clips.dat");
  ASSERT_TRUE(Bound());
  EXPECT_EQ(QApplication::focusWidget(), Control("GetBTN")) << "not round to Quit";
  // The focus itself names where the user is; nothing more is said.
  EXPECT_EQ(heard.Take(300), QStringList{});
}

TEST_F(MainWindow, AScreenReaderHearsEachMessageAsItAppears) {
  vrtest::HeardAnnouncements heard;
  SetFileName(QString(80, 'n'));
  EXPECT_EQ(heard.Take(), QStringList{"File Name is too long!"});
  SetFileName("");
  EXPECT_EQ(heard.Take(), QStringList{"Error opening file for writing!"});
  SetFileName("later.dat");
  EXPECT_EQ(heard.Take(), QStringList{"File Name has already been set!"});
}

// A mistyped name that names some other file: binding it fails as an open for writing fails,
// and not a byte of it changes.
TEST_F(MainWindow, AFileThatIsNotARecordFileIsRefusedUnchanged) {
  const std::string notes = "Remember: call Anna about the DVD box.\n\n";
  record_files::writeFile(Path("notes.txt").toStdString(), notes);
  SetFileName("notes.txt");
  EXPECT_EQ(Status(), "Error opening file for writing!");
  EXPECT_FALSE(Bound());
  EXPECT_EQ(record_files::readFile(Path("notes.txt").toStdString()), notes);
}

TEST_F(MainWindow, AnExistingRecordFileIsLeftAsItWas) {
  // Two records and a torn tail, from bytes.
  const std::string records = record_files::recordBytes("ALIEN", "ME", 1, 52, 30, 1979) +
                              record_files::recordBytes("HEAT", "YOU", 2, 50, 0, 1995) + "TORN!";
  const QByteArray bytes(records.data(), static_cast<qsizetype>(records.size()));
  {
    QFile file(Path("old.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  SetFileName("old.dat");  // relative to the current folder
  EXPECT_TRUE(Bound());
  QFile file(Path("old.dat"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), bytes);
}

// A collection with a damaged record binds as any other, and the browse window pages through
// every record, the damaged title read up to the end of its block.
TEST_F(MainWindow, ADamagedCollectionIsBoundAndBrowsedWhole) {
  std::string records;
  for (int i = 1; i <= 21; ++i) {
    records += record_files::recordBytes("FILM " + std::to_string(i), "ANNA", 1, 30, 0, 1970 + i);
  }
  records.replace(2 * 108, 40, std::string(40, 'T'));
  record_files::writeFile(Path("damaged.dat").toStdString(), records);
  SetFileName("damaged.dat");
  EXPECT_EQ(Status(), kCredits);
  ASSERT_TRUE(Bound());
  ASSERT_TRUE(vrtest::ShowActive(DisplayAllF));
  Click(Find(DisplayAllF, "openBTN"));
  for (int i = 1; i <= 3; ++i) Click(Find(DisplayAllF, "nextBTN"));
  EXPECT_EQ(static_cast<QLineEdit*>(Find(DisplayAllF, "titleEdit"))->text(), QString(40, 'T'));
  EXPECT_EQ(static_cast<QLineEdit*>(Find(DisplayAllF, "ownerEdit"))->text(), "ANNA");
  EXPECT_EQ(record_files::readFile(Path("damaged.dat").toStdString()), records);
}

TEST_F(MainWindow, TheSetFileNameAcceleratorWorksFromTheBox) {
  vrtest::Type(Control("FileNameEDT"), "keys.dat");
  QTest::keyClick(Control("FileNameEDT"), Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Bound(); }));
  EXPECT_TRUE(QFile::exists(Path("keys.dat")));
}

// Return presses "&Set File Name" as its click does; Escape does nothing here, and once the name
// is bound and the button gone, Return presses nothing either.
TEST_F(MainWindow, ReturnInTheBoxSetsTheNameEscapeDoesNothing) {
  vrtest::Type(Control("FileNameEDT"), "enter.dat");
  QTest::keyClick(Control("FileNameEDT"), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(Unbound());
  EXPECT_TRUE(Files().isEmpty());
  QTest::keyClick(Control("FileNameEDT"), Qt::Key_Return);
  EXPECT_TRUE(Bound());
  EXPECT_EQ(Files(), QStringList{"enter.dat"});
  EXPECT_EQ(QApplication::focusWidget(), Control("GetBTN"))
      << "the focus moves on as after a click";
  // A window the keys opened by mistake is closed again, so that the test ends.
  bool opened = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  closer.start(50);
  vrtest::Press(MainForm->widget(), Qt::Key_Return);
  vrtest::Press(MainForm->widget(), Qt::Key_Escape);
  QTest::qWait(200);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(MainForm->widget()->isVisible());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(Status(), kCredits);
}

TEST_F(MainWindow, BlanksAroundTheNameAreKeptAsTyped) {
  SetFileName("  two blanks.dat ");
  EXPECT_TRUE(Bound());
  EXPECT_EQ(Files(), QStringList{"  two blanks.dat "});
}

TEST_F(MainWindow, ANameOf79BytesIsBoundWhole) {
  const QString prefix = dir_.path() + "/";
  const QString name = prefix + QString(79 - prefix.toUtf8().size(), 'n');
  ASSERT_EQ(name.toUtf8().size(), 79);
  SetFileName(name);
  EXPECT_TRUE(Bound());
  EXPECT_TRUE(QFile::exists(name));
}

TEST_F(MainWindow, ANameOf80BytesIsRefusedAndNothingIsBound) {
  const QString prefix = dir_.path() + "/";
  // 80 bytes in UTF-8 though fewer characters: the limit is in bytes.
  QString name = prefix + QString::fromUtf8("\xC3\xA9") + QString(78 - prefix.toUtf8().size(), 'n');
  ASSERT_EQ(name.toUtf8().size(), 80);
  SetFileName(name);
  EXPECT_EQ(Status(), "File Name is too long!");
  EXPECT_TRUE(Unbound());
  EXPECT_TRUE(Files().isEmpty()) << "not even the first 79 bytes were used";

  // Nothing was bound, so a shorter name still binds.
  SetFileName("short.dat");
  EXPECT_TRUE(Bound());
  EXPECT_TRUE(QFile::exists(Path("short.dat")));
  EXPECT_EQ(Status(), "File Name is too long!") << "a success clears no message";
}

// A name that cannot be opened for writing binds all the same and leaves a dead end: the window
// stays unbound and no second name is taken for the rest of the run.
struct Unwritable {
  const char* label;
  QString (*name)(const QTemporaryDir&);
};

void PrintTo(const Unwritable& case_, std::ostream* out) {
  *out << case_.label;
}

class MainWindowOpenFails : public MainWindow, public testing::WithParamInterface<Unwritable> {};

TEST_P(MainWindowOpenFails, ReportsItThenRefusesEveryLaterName) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
  SetFileName(GetParam().name(dir_));
  EXPECT_EQ(Status(), "Error opening file for writing!");
  EXPECT_TRUE(Unbound());

  SetFileName("good.dat");
  EXPECT_EQ(Status(), "File Name has already been set!");
  EXPECT_TRUE(Unbound());
  EXPECT_FALSE(QFile::exists(Path("good.dat")));
  SetFileName("");
  EXPECT_EQ(Status(), "File Name has already been set!");
}

INSTANTIATE_TEST_SUITE_P(
    Names, MainWindowOpenFails,
    testing::Values(
        Unwritable{"Empty", [](const QTemporaryDir&) { return QString(); }},
        Unwritable{"MissingFolder",
                   [](const QTemporaryDir& d) { return d.filePath("missing/clips.dat"); }},
        Unwritable{"ExistingFolder", [](const QTemporaryDir& d) { return d.filePath("folder"); }},
        Unwritable{"UnderAFile",
                   [](const QTemporaryDir& d) {
                     QFile(d.filePath("plain")).open(QIODevice::WriteOnly);
                     return d.filePath("plain/clips.dat");
                   }}),
    [](const testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.label); });

TEST_F(MainWindow, QuitBeforeANameIsBoundEndsTheRunAndCreatesNoFile) {
  Click(Control("QuitBTN"));
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(MainWindow, TheCloseBoxEndsTheRun) {
  MainForm->widget()->close();
  EXPECT_FALSE(MainForm->widget()->isVisible());
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindow, TheModalWindowsOpenAndReturnAnyNumberOfTimes) {
  SetFileName("clips.dat");
  ASSERT_TRUE(Bound());
  struct Route {
    const char* button;
    TForm* form;
    const char* caption;
  } routes[] = {{"GetBTN", GetSelectionF, "Get the happy, feel - nice data!"},
                {"DisplayBTN", DisplayAllF, "Display the super feel - nice data!"}};
  for (const Route& route : routes) {
    for (int round = 0; round < 2; ++round) {
      vrtest::ClickThenInModal(Control(route.button), [&](QWidget* modal) {
        EXPECT_EQ(modal, route.form->widget()) << "the same window object every time";
        EXPECT_EQ(modal->windowTitle(), route.caption);
        // A real click on the main window's Quit goes nowhere while the modal one is up.
        QWidget* quit = Control("QuitBTN");
        QTest::mouseClick(MainForm->widget()->windowHandle(), Qt::LeftButton, {},
                          quit->mapTo(MainForm->widget(), quit->rect().center()));
        EXPECT_FALSE(Application->Terminated());
        modal->close();  // the frame's close box
      });
      EXPECT_FALSE(route.form->widget()->isVisible());
      EXPECT_TRUE(Bound());
      EXPECT_EQ(Status(), kCredits);
    }
  }
}

}  // namespace
