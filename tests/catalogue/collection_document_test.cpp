// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The open collection without a window (no display, no widgets): every change of the session
// undone and made again by the file's bytes, and each refused once another program changed the
// file, with that program's change kept; what the file watch finds and does; the videos chosen,
// found again by record; a read-only file's changes refused.
#include "catalogue/collection_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/record_table_model.h"
#include "storage/file/record_file_rewrite.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

const std::string kAlien = recordBytes("ALIEN", "BOB", 1, 57, 0, 1979);
const std::string kBrazil = recordBytes("BRAZIL", "ANNA", 2, 22, 0, 1985);
const std::string kCasablanca = recordBytes("CASABLANCA", "CHLOE", 1, 42, 0, 1942);
const std::string kDune = recordBytes("DUNE", "DAN", 2, 17, 0, 1984);

ShownRecord shown(std::uint32_t index, const std::string& bytes) {
  return {index, selectionFrom(bytes)};
}

void append(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Another program puts `bytes` in place of record `index`, as the companion's edit does.
void replaceRecord(const std::string& path, std::uint64_t index, const std::string& bytes) {
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path.c_str(), kRecord);
  ASSERT_TRUE(rewrite);
  ASSERT_TRUE(rewrite->replace([&](std::uint64_t at, void* record) {
    if (at == index) std::memcpy(record, bytes.data(), kRecord);
    return true;
  }));
}

// Lets the event loop run until `done`, for at most `ms`.
bool within(int ms, const std::function<bool()>& done) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ::usleep(10'000);
  }
  return true;
}

class CollectionDocumentTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    writeFile(path(), kAlien + kBrazil + kCasablanca);
    ASSERT_FALSE(document_.open(QString::fromStdString(path())));
  }

  CollectionDocument document_;
};

TEST_F(CollectionDocumentTest, UndoAndRedoGoThroughEveryChangeOfTheSessionByTheirBytes) {
  const std::string edited = recordBytes("BRAZIL", "ZED", 2, 22, 0, 1985);
  CollectionChange edit;
  edit.edits.push_back({shown(1, kBrazil), selectionFrom(edited)});
  CollectionChange removal;  // the first and the last: the undo puts them back in their places
  removal.removals = {shown(0, kAlien), shown(2, kCasablanca)};
  CollectionChange addition;
  addition.additions = {selectionFrom(kDune), selectionFrom(kAlien)};

  const std::vector<std::string> states = {kAlien + kBrazil + kCasablanca,
                                           kAlien + edited + kCasablanca, edited,
                                           edited + kDune + kAlien};
  ASSERT_TRUE(document_.change(edit, "Change of Video 2"));
  ASSERT_TRUE(document_.change(removal, "Delete of 2 videos"));
  const auto added = document_.change(addition, "Add of Video 2");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->firstAdded, 1u);
  EXPECT_EQ(readFile(path()), states[3]);
  EXPECT_EQ(document_.undoName(), "Add of Video 2");
  EXPECT_FALSE(document_.canRedo());

  const QString names[] = {"Change of Video 2", "Delete of 2 videos", "Add of Video 2"};
  for (int step = 2; step >= 0; --step) {
    EXPECT_EQ(document_.undoName(), names[step]);
    ASSERT_TRUE(document_.undo()) << step;
    EXPECT_EQ(readFile(path()), states[static_cast<std::size_t>(step)]) << step;
    EXPECT_EQ(document_.records().size() * kRecord, states[static_cast<std::size_t>(step)].size());
    EXPECT_EQ(document_.redoName(), names[step]);
  }
  EXPECT_FALSE(document_.canUndo());
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(document_.redo()) << step;
    EXPECT_EQ(readFile(path()), states[static_cast<std::size_t>(step) + 1]) << step;
  }
  EXPECT_FALSE(document_.canRedo());
}

TEST_F(CollectionDocumentTest, AnUndoOrARedoIsRefusedOnceAnotherProgramChangedTheFile) {
  CollectionChange removal;
  removal.removals = {shown(1, kBrazil)};
  ASSERT_TRUE(document_.change(removal, "Delete of 1 video"));
  append(path(), kDune);  // another program stores a video
  const std::string theirs = kAlien + kCasablanca + kDune;
  // Refused under the file's lock before the document has even read it again, and after.
  for (const bool readAgain : {false, true}) {
    if (readAgain) {
      ASSERT_FALSE(document_.reload());
    }
    const auto undone = document_.undo();
    ASSERT_FALSE(undone) << readAgain;
    EXPECT_EQ(undone.failure().step, FileStep::changed);
    EXPECT_NE(undone.failure().reason.find("changed by another program"), std::string::npos);
    EXPECT_EQ(readFile(path()), theirs);
    EXPECT_TRUE(document_.canUndo());
  }

  // Likewise a redo once the file changed after the undo.
  CollectionChange addition;
  addition.additions = {selectionFrom(kBrazil)};
  ASSERT_TRUE(document_.change(addition, "Add of Video 4"));
  ASSERT_TRUE(document_.undo());
  append(path(), kAlien);
  ASSERT_FALSE(document_.redo());
  EXPECT_EQ(readFile(path()), theirs + kAlien);

  // A change made on their file starts the history anew: an older step would find its records
  // by places that their change moved.
  ASSERT_FALSE(document_.reload());
  CollectionChange again;
  again.additions = {selectionFrom(kBrazil)};
  ASSERT_TRUE(document_.change(again, "Add of Video 5"));
  ASSERT_TRUE(document_.undo());
  EXPECT_FALSE(document_.canUndo());
  EXPECT_FALSE(document_.undo());
  EXPECT_EQ(readFile(path()), theirs + kAlien);
}

TEST_F(CollectionDocumentTest, ANewChangeForgetsTheRedoAndAnotherFileForgetsTheHistory) {
  CollectionChange removal;
  removal.removals = {shown(0, kAlien)};
  ASSERT_TRUE(document_.change(removal, "Delete of 1 video"));
  ASSERT_TRUE(document_.undo());
  ASSERT_TRUE(document_.canRedo());
  CollectionChange addition;
  addition.additions = {selectionFrom(kDune)};
  ASSERT_TRUE(document_.change(addition, "Add of Video 4"));
  EXPECT_FALSE(document_.canRedo());
  EXPECT_EQ(readFile(path()), kAlien + kBrazil + kCasablanca + kDune);

  writeFile(path("other.dat"), kDune);
  ASSERT_FALSE(document_.open(QString::fromStdString(path("other.dat"))));
  EXPECT_FALSE(document_.canUndo());
  EXPECT_EQ(document_.model()->rowCount(), 1);
}

TEST_F(CollectionDocumentTest, ALookAtTheFileTellsWhetherItChangedOrWent) {
  EXPECT_EQ(document_.look(), CollectionDocument::FileState::same);
  append(path(), kDune);
  EXPECT_EQ(document_.look(), CollectionDocument::FileState::changed);
  ASSERT_FALSE(document_.reload());
  EXPECT_EQ(document_.look(), CollectionDocument::FileState::same);
  ASSERT_EQ(::rename(path().c_str(), path("moved.dat").c_str()), 0);
  EXPECT_EQ(document_.look(), CollectionDocument::FileState::gone);
  // Read again, a file that is no record file keeps what was read last.
  writeFile(path(), "Title,Owner\nAlien,Bob\n");
  EXPECT_EQ(document_.look(), CollectionDocument::FileState::changed);
  const std::optional<QString> failure = document_.reload();
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->indexOf("this is not a video collection"), -1) << failure->toStdString();
  EXPECT_EQ(document_.records().size(), 4u);
}

TEST_F(CollectionDocumentTest, AChangePendingWhileAnotherProgramChangesTheFileKeepsTheirChange) {
  // The user sees the three videos and decides on changes; meanwhile another program changes
  // video 2.
  const std::string theirs = kAlien + kDune + kCasablanca;
  replaceRecord(path(), 1, kDune);
  ASSERT_EQ(readFile(path()), theirs);

  // A change of the video they changed is refused, and the file is shown as it is now.
  CollectionChange edit;
  edit.edits.push_back({shown(1, kBrazil), selectionFrom(recordBytes("BRAZIL", "ZED"))});
  const auto refused = document_.change(edit, "Change of Video 2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().step, FileStep::changed);
  EXPECT_EQ(failureText(refused.failure()),
            path() + " was changed by another program since it was read; nothing was changed");
  EXPECT_EQ(readFile(path()), theirs);
  ASSERT_EQ(document_.records().size(), 3u);
  EXPECT_EQ(bytesOf(document_.records()[1]), kDune);
  EXPECT_FALSE(document_.canUndo());

  // One of a video they left alone is made on their file, and its undo keeps their change.
  CollectionChange removal;
  removal.removals = {shown(2, kCasablanca)};
  ASSERT_TRUE(document_.change(removal, "Delete of 1 video"));
  EXPECT_EQ(readFile(path()), kAlien + kDune);
  EXPECT_EQ(readFile(path() + "~"), theirs);
  ASSERT_TRUE(document_.undo());
  EXPECT_EQ(readFile(path()), theirs);
}

TEST_F(CollectionDocumentTest, TheWatchReadsAChangedFileAgainAndKeepsWhatWasReadWhileItIsGone) {
  // Another program stores a video: the watch hears it with no display, and the look reads it.
  int touched = 0;
  QObject::connect(&document_, &CollectionDocument::fileTouched, [&] { ++touched; });
  append(path(), kDune);
  ASSERT_TRUE(within(2000, [&] { return touched > 0; }));
  EXPECT_EQ(document_.lookAgain().kind, CollectionDocument::Look::readAgain);
  EXPECT_EQ(document_.records().size(), 4u);
  EXPECT_EQ(document_.lookAgain().kind, CollectionDocument::Look::same);

  // Gone, or replaced by what cannot be read: the videos read last stay, and why is said.
  const std::string moved = path("moved.dat");
  ASSERT_EQ(::rename(path().c_str(), moved.c_str()), 0);
  EXPECT_EQ(document_.lookAgain().kind, CollectionDocument::Look::gone);
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* said;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0); }, "not a regular file"},
      {"a text", [&] { writeFile(path(), "Title,Owner\nAlien,Bob\n"); },
       "this is not a video collection"},
  };
  for (const Case& c : cases) {
    ::unlink(path().c_str());
    c.make();
    const CollectionDocument::Look look = document_.lookAgain();
    EXPECT_EQ(look.kind, CollectionDocument::Look::unreadable) << c.what;
    EXPECT_NE(look.failure.indexOf(c.said), -1) << c.what << ": " << look.failure.toStdString();
    EXPECT_EQ(document_.records().size(), 4u) << c.what;
  }
  // The very file read last, back at its name, is the one shown: nothing to read.
  ::unlink(path().c_str());
  ASSERT_EQ(::rename(moved.c_str(), path().c_str()), 0);
  EXPECT_EQ(document_.lookAgain().kind, CollectionDocument::Look::same);
  // Another collection in its place is read.
  writeFile(path("other.dat"), kBrazil);
  ASSERT_EQ(::rename(path("other.dat").c_str(), path().c_str()), 0);
  EXPECT_EQ(document_.lookAgain().kind, CollectionDocument::Look::readAgain);
  EXPECT_EQ(document_.records().size(), 1u);
}

TEST_F(CollectionDocumentTest, TheVideosChosenAreFoundAgainByRecordNotByRow) {
  append(path(), kDune);
  ASSERT_FALSE(document_.reload());
  // CASABLANCA selected, DUNE current; then another program deletes ALIEN.
  document_.keepChoice({2}, 3, false);
  {
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void*) { return index != 0; }));
  }
  ASSERT_FALSE(document_.reload());
  CollectionDocument::Choice again = document_.choiceAgain();
  EXPECT_EQ(again.selected, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(again.current, 2u);

  // A search that hides the selected video keeps it chosen; the view's own current one counts.
  CollectionQuery query;
  query.text = "brazil";
  document_.model()->setQuery(query);
  document_.keepChoice({}, 0, false);
  EXPECT_EQ(document_.choice().selected, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(document_.choice().current, 0u);
  // With no current row of its own, or one that only stands in, the view keeps the one hidden.
  document_.keepChoice({}, 2, false);
  document_.keepChoice({}, 0, true);
  EXPECT_EQ(document_.choice().current, 2u);
  document_.model()->setQuery({});

  // A video changed since is no longer the one chosen.
  replaceRecord(path(), 1, kAlien);
  ASSERT_FALSE(document_.reload());
  again = document_.choiceAgain();
  EXPECT_TRUE(again.selected.empty());
  EXPECT_EQ(again.current, 2u);
  // Another file chooses nothing.
  writeFile(path("other.dat"), kDune + kBrazil);
  ASSERT_FALSE(document_.open(QString::fromStdString(path("other.dat"))));
  EXPECT_TRUE(document_.choice().selected.empty());
  EXPECT_FALSE(document_.choice().current);
}

TEST_F(CollectionDocumentTest, AReadOnlyFileIsOnlyLookedAt) {
  CollectionChange removal;
  removal.removals = {shown(0, kAlien)};
  ASSERT_TRUE(document_.change(removal, "Delete of 1 video"));
  const std::string before = readFile(path());
  // Immutable even to root; else, for another user, without leave to write.
  const bool immutable = std::system(("chattr +i '" + path() + "' 2>/dev/null").c_str()) == 0;
  if (!immutable) ::chmod(path().c_str(), 0444);
  ASSERT_NE(::access(path().c_str(), W_OK), 0);
  ASSERT_FALSE(document_.reload());
  EXPECT_TRUE(document_.isReadOnly());
  EXPECT_FALSE(document_.isWritable());
  CollectionChange addition;
  addition.additions = {selectionFrom(kDune)};
  // Refused before anything is tried, not by the file system part way.
  for (const auto& refused : {document_.change(addition, "Add of Video 3"), document_.undo()}) {
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().step, FileStep::open);
    EXPECT_EQ(refused.failure().error, EACCES);
  }
  EXPECT_TRUE(document_.canUndo());  // kept for when it may be written again
  EXPECT_EQ(readFile(path()), before);
  if (immutable) {
    EXPECT_EQ(std::system(("chattr -i '" + path() + "'").c_str()), 0);
  }
  ASSERT_FALSE(document_.reload());
  EXPECT_TRUE(document_.isWritable());
  ASSERT_TRUE(document_.undo());
  EXPECT_EQ(readFile(path()), kAlien + kBrazil + kCasablanca);
}

TEST_F(CollectionDocumentTest, ANewCollectionIsMadeEmptyAndNeverInPlaceOfAFile) {
  ASSERT_FALSE(CollectionDocument::makeEmpty(QString::fromStdString(path("new.dat"))));
  EXPECT_EQ(readFile(path("new.dat")), "");
  // A file that is there is left as it is, for open() to judge.
  writeFile(path("notes.csv"), "Title,Owner\n");
  EXPECT_FALSE(CollectionDocument::makeEmpty(QString::fromStdString(path("notes.csv"))));
  EXPECT_EQ(readFile(path("notes.csv")), "Title,Owner\n");
  EXPECT_FALSE(CollectionDocument::makeEmpty(QString::fromStdString(path())));
  EXPECT_EQ(readFile(path()), kAlien + kBrazil + kCasablanca);
  const QString missing = QString::fromStdString(path("missing/new.dat"));
  EXPECT_EQ(CollectionDocument::makeEmpty(missing), missing + ": No such file or directory");
}

// The changes the window's actions make of what is shown: only the videos the user changed, the
// ones selected as they are, every damaged one mended.
TEST_F(CollectionDocumentTest, EditsRemovalsAndRepairsAreMadeOfTheRecordsAsShown) {
  const std::vector<Selection> before = {selectionFrom(kAlien), selectionFrom(kBrazil)};
  const std::vector<Selection> after = {selectionFrom(kAlien), selectionFrom(kDune)};
  const CollectionChange edit = CollectionDocument::editOf({0, 2}, before, after);
  ASSERT_EQ(edit.edits.size(), 1u);
  EXPECT_EQ(edit.edits[0].first.index, 2u);
  EXPECT_EQ(bytesOf(edit.edits[0].first.record), kBrazil);
  EXPECT_TRUE(CollectionDocument::editOf({0, 2}, before, before).edits.empty());

  const CollectionChange removal = document_.removalOf({0, 2});
  ASSERT_EQ(removal.removals.size(), 2u);
  EXPECT_EQ(bytesOf(removal.removals[1].record), kCasablanca);

  EXPECT_TRUE(document_.repairs().change.edits.empty());
  std::string damaged = kAlien + kBrazil + kCasablanca;
  damaged[kRecord + 39] = '\x01';  // BRAZIL's title block does not end in its zero bytes
  writeFile(path(), damaged);
  ASSERT_FALSE(document_.reload());
  const CollectionDocument::Repairs repairs = document_.repairs();
  ASSERT_EQ(repairs.fields.size(), 1u);
  EXPECT_EQ(repairs.fields[0].first, 1u);
  EXPECT_EQ(repairs.fields[0].second.before, "BRAZIL");
  ASSERT_TRUE(document_.change(repairs.change, "Repair"));
  EXPECT_EQ(readFile(path()), kAlien + kBrazil + kCasablanca);
  EXPECT_TRUE(document_.repairs().change.edits.empty());
}

// A removal that would leave mostly damaged videos is refused before anything changes: no
// reader could tell the file left from another program's.
TEST_F(CollectionDocumentTest, AChangeThatLeavesMostlyDamagedVideosIsRefused) {
  std::string damaged = recordBytes("BRAZIL", "ANNA", 2, 22, 0, 1985);
  damaged[39] = '\x01';  // its title block does not end in its zero bytes
  const std::string before = kAlien + damaged + kDune;
  writeFile(path(), before);
  ASSERT_FALSE(document_.reload());
  CollectionChange removal;
  removal.removals = {shown(0, kAlien)};
  const auto refused = document_.change(removal, "Delete of 1 video");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().step, FileStep::recognition);
  EXPECT_EQ(failureText(refused.failure()),
            path() +
                ": the videos left would be mostly damaged ones, which could not be told from "
                "another program's file; nothing was changed (File, Repair first)");
  EXPECT_EQ(readFile(path()), before);
  EXPECT_FALSE(exists(path() + "~"));
  EXPECT_FALSE(document_.canUndo());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);  // no display: the document needs none
  return RUN_ALL_TESTS();
}
