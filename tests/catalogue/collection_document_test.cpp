// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The open collection without a window (no display, no widgets): every change of the session
// undone and made again by the file's bytes, and each refused once another program changed the
// file, with that program's change kept.
#include "catalogue/collection_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <string>
#include <vector>

#include "catalogue/record_table_model.h"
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

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);  // no display: the document needs none
  return RUN_ALL_TESTS();
}
