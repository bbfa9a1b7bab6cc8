// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The changes made from the window, checked by the file's bytes and its backup: a video changed,
// several at once, added, deleted, repaired; undo and redo; a change refused or kept apart from
// another program's.
#include "tests/catalogue/catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using namespace record_files;

// One dialog is used twice: a year that is no number is refused and leaves it open, then values
// that the entry rules can mend are stored. The second modal is the message that tells what was
// mended.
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
    // Both values break a rule that mends rather than refuses: 45 letters are more than the 38
    // bytes a title holds, and 75 is above 59.
    setBox(dialog, "title", QString(45, 'a'));
    setBox(dialog, "minutes", "75");
    clickButton(dialog, "&Change");
  };
  const InModal told = [&](QWidget* box) {
    message = said(box);
    box->close();
  };
  // The callbacks are taken in order, one for each modal that comes up; 2 says that the message
  // did follow the dialog.
  ASSERT_EQ(inModals([&] { QTest::keyClick(table(), Qt::Key_Return); }, {changing, told}), 2);
  EXPECT_EQ(fault, "Year made: '19x9' is not a valid integer value");
  EXPECT_EQ(message,
            "Video 2 changed. The entry rules changed what was typed: the title cut to 38 bytes, "
            "minutes above 59 stored as 0.\n");
  // Minutes of 75 become 0, neither 59 nor an hour more. The owner, the hour and the seconds were
  // not typed, so they are the record's own.
  const std::string changed = recordBytes(std::string(38, 'A'), "BOB", 1, 0, 0, 1986);
  const std::string before = fixture();
  // recordOf counts from 1, while the offset 2 * kRecord skips two whole records: video 1, the new
  // video 2, then videos 3 and 4 as they were.
  EXPECT_EQ(readFile(path()), recordOf(before, 1) + changed + before.substr(2 * kRecord));
  EXPECT_EQ(readFile(path() + "~"), before);
  EXPECT_EQ(cell(rowOfNumber(2), 1), QString(38, 'A'));
}

// Only the year is typed. A title read into its box as Unicode and written back as UTF-8 would
// come out with other bytes, so a box left alone must leave the stored bytes alone.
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
  // The title's é must still be the single byte E9, though the box showed it as a character; the
  // owner's é is the two bytes C3 A9. Only 1979 has become 1980.
  EXPECT_EQ(readFile(path()), before.substr(0, 2 * kRecord) +
                                  recordBytes("AM\xE9LIE", "CHLO\xC3\xA9", 1, 0, 5, 1980) +
                                  recordOf(before, 4));
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "Video 3 changed; the file before is kept as videos.dat~");
}

// The same question is answered twice, first with Cancel, which must leave the file alone, then
// with Delete. Videos 1 and 3 are apart, so the delete has to take out records that are not
// neighbours.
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
  // A number is a record's place in the file, so the old videos 2 and 4 are now 1 and 2.
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2}));
  // 1:57:00 and 2:22:00 make 4:19:00.
  EXPECT_EQ(totals(), "2 videos, total length 4 hours, 19 minutes");
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "2 videos deleted; the file before is kept as videos.dat~");

  press(QKeySequence::Undo);
  // Compared byte for byte: the deleted records are back at their old places, not added at the
  // end.
  EXPECT_EQ(readFile(path()), fixture());
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(window_->announcer()->lastSaid(), "Delete of 2 videos undone");
}

// Putting the four old records back would drop the video stored after the delete, so the undo has
// to refuse and leave the file as it finds it.
TEST_F(CatalogueTest, UndoLosesNoChangeAnotherProgramMadeSince) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({2});
  ASSERT_TRUE(inModal([&] { press(QKeySequence::Delete); },
                      [&](QWidget* box) { clickButton(box, "&Delete"); }));
  // Another program stores a video meanwhile.
  const std::string stored = recordBytes("DUNE", "DAN", 2, 17, 0, 1984);
  // O_APPEND puts the record at the file's end, after the three the delete left, without going
  // through the window.
  const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, stored.data(), stored.size()), static_cast<ssize_t>(stored.size()));
  ::close(fd);
  // Read after the outside write, so that the last check compares with the file that holds DUNE.
  const std::string now = readFile(path());
  const QString message = undoSaid();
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
  // Kept to prove below that the name holds the catalogue's own file again before the undo is
  // tried.
  const std::string deleted = readFile(path());
  {
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    // The callback gets each record with its index from 0 and may change its bytes in place; true
    // keeps the record. Here video 1 becomes DUNE.
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void* bytes) {
      if (index == 0) std::memcpy(bytes, recordBytes("DUNE", "DAN").data(), kRecord);
      return true;
    }));
  }
  ASSERT_TRUE(restoreBackup(path().c_str()));
  // Without this the test would prove nothing: an undo is expected to work here because the file
  // is again as the delete left it.
  ASSERT_EQ(readFile(path()), deleted);
  press(QKeySequence::Undo);
  // An undo that took NAME~ would bring DUNE in as video 1.
  EXPECT_EQ(readFile(path()), fixture());
  // The undo makes a backup of its own, the file it found, which takes the place of the one with
  // DUNE.
  EXPECT_EQ(readFile(path("videos.dat~")), deleted);
  EXPECT_EQ(window_->announcer()->lastSaid(), "Delete of 1 video undone");
}

// Videos 1 and 3 hold "am" and are shown, video 2 is not. The deletion of a hidden record must
// still renumber the shown ones and carry the selection along.
TEST_F(CatalogueTest, AChangeFromOutsideShowsWithinASecondKeepingTheSearchAndTheSelection) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  findBox()->setText("am");
  select({3});
  // Another program deletes video 2, as the companion does.
  {
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    // False drops a record: index 1 is video 2.
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void*) { return index != 1; }));
  }
  // Polls for up to a second, as the window notices the change by itself and at no fixed moment.
  EXPECT_TRUE(within(1000, [&] { return numbers() == std::vector<int>{1, 2}; }));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{2}));  // the same video, moved up
  EXPECT_EQ(cell(rowOfNumber(2), 2), "CHLOé");
  EXPECT_EQ(findBox()->text(), "am");
  // The total is of the videos shown, 2:02:00 and 1:00:05, while the 3 counts those in the file.
  EXPECT_EQ(totals(), "2 videos of 3 shown, total length 3 hours, 2 minutes");
  // And stores one.
  const std::string stored = recordBytes("AMADEUS", "DAN", 2, 40, 0, 1984);
  const int fd = ::open(path().c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(::write(fd, stored.data(), stored.size()), static_cast<ssize_t>(stored.size()));
  ::close(fd);
  EXPECT_TRUE(within(1000, [&] { return numbers() == std::vector<int>{1, 2, 4}; }));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{2}));
}

// The delete was asked for the video 1 that the question named. By the time it is confirmed
// another video stands at that number, so going by the number alone would delete the wrong one.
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
    // Lets the event loop run with the question still open, so that the window can read the
    // changed file before the answer comes.
    QTest::qWait(600);
    clickButton(box, "&Delete");
  };
  const InModal refused = [&](QWidget* warning) {
    message = said(warning);
    warning->close();
  };
  // The question, then the warning: the refusal comes after the button is clicked.
  ASSERT_EQ(inModals([&] { press(QKeySequence::Delete); }, {asked, refused}), 2);
  const std::string outside = readFile(path());
  EXPECT_EQ(outside.substr(0, kRecord), recordBytes("DUNE", "DAN"));
  // Four records: the outside change stands and nothing was taken out.
  EXPECT_EQ(outside.size(), 4 * kRecord);
  EXPECT_TRUE(message.startsWith("Nothing was changed.\n")) << message.toStdString();
  EXPECT_NE(message.indexOf("was changed by another program since it was read"), -1);
  // The table shows the outside change too, so the user sees what the refused delete would have
  // hit.
  EXPECT_EQ(cell(0, 1), "DUNE");
}

TEST_F(CatalogueTest, AddStoresANewVideoByTheEntryRules) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  ASSERT_TRUE(
      inModal([&] { press(QKeySequence::New); },
              [&](QWidget* dialog) {
                EXPECT_EQ(dialog->windowTitle(), "Add Video");
                // The order is title, owner, year, hours, minutes, seconds; recordBytes takes the
                // year last.
                typeVideo(dialog, {QString::fromUtf8("Zoë's day"), "dan", "2020", "1", "5", "9"});
                clickButton(dialog, "&Add");
              }));
  // Only ASCII letters are upper-cased: the ë stays C3 AB, while the letters around it change.
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("ZO\xC3\xAB'S DAY", "DAN", 1, 5, 9, 2020));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(selectedNumbers(), (std::vector<int>{5}));
  EXPECT_EQ(readFile(path() + "~"), fixture());
}

// A box left empty means that each video keeps its own value, so three different titles survive a
// change of owner and year. The change is one step in the history, not three.
TEST_F(CatalogueTest, ChangeVideosSetsTheFieldsGivenOnEverySelectedOneAsOneStepToUndoAndRedo) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({1, 2, 4});
  EXPECT_EQ(action("Change 3 Videos")->isEnabled(), true);
  ASSERT_TRUE(inModal([&] { QTest::keyClick(table(), Qt::Key_Return); },
                      [&](QWidget* dialog) {
                        EXPECT_EQ(dialog->windowTitle(), "Change 3 Videos");
                        EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "");
                        setBox(dialog, "owner", "zed");
                        setBox(dialog, "year", "1999");
                        clickButton(dialog, "&Change");
                      }));
  const std::string before = fixture();
  // Titles and lengths are each video's own; video 3, between the selected ones, must be
  // untouched.
  const std::string changed = recordBytes("AM\xC3\xA9LIE", "ZED", 2, 2, 0, 1999) +
                              recordBytes("ALIEN", "ZED", 1, 57, 0, 1999) + recordOf(before, 3) +
                              recordBytes("BRAZIL", "ZED", 2, 22, 0, 1999);
  EXPECT_EQ(readFile(path()), changed);
  EXPECT_EQ(window_->announcer()->lastSaid(),
            "3 videos changed; the file before is kept as videos.dat~");
  // One step, named in the Edit menu both ways.
  EXPECT_EQ(action("Undo")->text(), "&Undo Change of 3 videos");
  // There is nothing to redo until a step has been undone; after the undo below the two actions
  // change places.
  EXPECT_FALSE(action("Redo")->isEnabled());
  press(QKeySequence::Undo);
  EXPECT_EQ(readFile(path()), before);
  EXPECT_EQ(action("Redo")->text(), "&Redo Change of 3 videos");
  EXPECT_FALSE(action("Undo")->isEnabled());
  // The keys are given outright, as the standard redo shortcut differs between platforms.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(readFile(path()), changed);
  EXPECT_EQ(window_->announcer()->lastSaid(), "Change of 3 videos made again");
  EXPECT_EQ(cell(rowOfNumber(4), 2), "ZED");
}

// A limit on file size stands in for the full disk. The first click fails, the limit is lifted
// while the dialog is still open, and a second click stores the same input without typing it
// again.
TEST_F(CatalogueTest, AFailedAddKeepsItsDialogWithWhatWasTyped) {
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  // A full disk, for the new file of five records: room for two.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG, the "File too large" looked for
  // below; by default the signal would end the test program.
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft one
  // again without privileges.
  small.rlim_cur = 2 * kRecord;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  QString fault;
  bool stillOpen = false;
  ASSERT_TRUE(inModal([&] { press(QKeySequence::New); },
                      [&](QWidget* dialog) {
                        typeVideo(dialog, {"Dune", "dan", "1984", "2", "17", "0"});
                        clickButton(dialog, "&Add");
                        // Noted before the second click, which closes the dialog when it succeeds.
                        stillOpen = dialog->isVisible();
                        fault = dialog->findChild<QLabel*>("fault")->text();
                        // Still as typed: the upper-casing belongs to the stored record, not to
                        // the box.
                        EXPECT_EQ(dialog->findChild<QLineEdit*>("title")->text(), "Dune");
                        ::setrlimit(RLIMIT_FSIZE, &before);
                        clickButton(dialog, "&Add");  // room again: stored
                      }));
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(fault.startsWith("Nothing was changed: ")) << fault.toStdString();
  EXPECT_NE(fault.indexOf("File too large"), -1) << fault.toStdString();
  // DUNE is there once, so the failed try left nothing behind.
  EXPECT_EQ(readFile(path()), fixture() + recordBytes("DUNE", "DAN", 2, 17, 0, 1984));
  EXPECT_EQ(action("Undo")->text(), "&Undo Add of Video 5");
}

// A damaged record is shown as far as it can be read and marked, for the eye and for a screen
// reader; the status bar says how many and what to do; File, Repair mends them, and Undo brings
// the file before back.
TEST_F(CatalogueTest, DamagedRecordsAreMarkedAndRepairMendsThem) {
  std::string damaged = fixture();
  // Byte 39 of record 2, counted from 0, is the last of its title block: 38 bytes of title, then
  // two that must be zero.
  damaged[kRecord + 39] = '\x01';
  writeFile(path(), damaged);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  ASSERT_EQ(table()->model()->rowCount(), 4);
  // The title is still readable, as its text ends at the first zero byte, well before the damaged
  // one.
  EXPECT_EQ(cell(1, 1), "ALIEN");
  // Gives an empty QVariant where the model has nothing for the role, which is how a sound record
  // is told from a marked one below.
  const auto role = [&](int row, int column, int which) {
    return table()->model()->index(row, column).data(which);
  };
  EXPECT_EQ(role(1, 0, Qt::AccessibleTextRole).toString(), "2, damaged");
  EXPECT_EQ(role(1, 1, Qt::ToolTipRole).toString(),
            "Damaged: the title block does not end in its 2 zero bytes. File, Repair makes it "
            "whole.");
  EXPECT_FALSE(role(1, 0, Qt::DecorationRole).isNull());
  EXPECT_TRUE(role(0, 0, Qt::DecorationRole).isNull());
  EXPECT_TRUE(role(0, 0, Qt::AccessibleTextRole).isNull());
  EXPECT_EQ(totals(),
            "4 videos, total length 7 hours, 21 minutes; 1 damaged record, marked: File, Repair "
            "makes it whole");

  QAction* repair = nullptr;
  // Looked up by its menu text, where the ampersand marks the shortcut letter and is part of the
  // string.
  for (QAction* action : window_->findChildren<QAction*>()) {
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
  // The one wrong byte is zero again, so the repaired file equals the undamaged fixture.
  EXPECT_EQ(readFile(path()), fixture());
  EXPECT_EQ(readFile(path() + "~"), damaged);
  EXPECT_EQ(totals(), "4 videos, total length 7 hours, 21 minutes");
  EXPECT_TRUE(role(1, 0, Qt::DecorationRole).isNull());

  repair->trigger();
  EXPECT_EQ(window_->announcer()->lastSaid(), "No damaged record in videos.dat: nothing to repair");
  // A repair that finds nothing must not write a backup, or the damaged file kept by the first one
  // would be lost.
  EXPECT_EQ(readFile(path() + "~"), damaged);

  // The repair that did nothing added no step, so this undoes the first one.
  press(QKeySequence::Undo);
  EXPECT_EQ(readFile(path()), damaged);
  EXPECT_EQ(window_->announcer()->lastSaid(), "Repair undone");
}

// Without videos 1 and 3 the file would hold the damaged video 2 and the sound video 4. One
// damaged in two is already enough for the refusal.
TEST_F(CatalogueTest, ADeleteThatWouldLeaveMostlyDamagedVideosIsRefused) {
  std::string damaged = fixture();
  damaged[kRecord + 39] = '\x01';
  writeFile(path(), damaged);
  ASSERT_TRUE(window_->openFile(QString::fromStdString(path())));
  select({1, 3});
  QString why;
  EXPECT_EQ(inModals([&] { press(QKeySequence::Delete); },
                     {[&](QWidget* box) { clickButton(box, "&Delete"); },
                      [&](QWidget* box) {
                        why = said(box);
                        box->close();
                      }}),
            2);
  EXPECT_NE(why.indexOf("would be mostly damaged ones"), -1) << why.toStdString();
  EXPECT_EQ(readFile(path()), damaged);
  // Refused before a backup was made, so there is no NAME~ at all.
  EXPECT_FALSE(exists(path() + "~"));
}

}  // namespace
