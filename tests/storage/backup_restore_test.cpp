// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Going back to the backup: the two names exchanged, so that going back twice gives the file
// again byte for byte; through a symbolic link; the videos stored since the change kept; and
// every refusal leaving both names as they were.
#include "storage/file/backup_restore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "record_files.h"
#include "storage/file/change_note.h"
#include "storage/file/record_file_rewrite.h"

namespace {

using namespace record_files;
using BackupRestoreTest = RecordFileTest;

std::string records(int count, const std::string& title = "T") {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += recordBytes(title + std::to_string(i), "O", 1, 2, 3, i);
  return bytes;
}

// Why restoreBackup failed, or "" when it brought the backup back.
std::string restoreError(const std::string& name) {
  const FileResult<RestoredBackup> restored =
      restoreBackup(name.c_str(), std::chrono::milliseconds(100));
  return restored ? "" : restored.failure().reason;
}

// A change as the companion makes one: the records for which `keep` is true.
void change(const std::string& name, const std::function<bool(std::uint64_t)>& keep) {
  FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(name.c_str(), kRecord);
  ASSERT_TRUE(rewrite);
  const FileResult<void> replaced =
      rewrite->replace([&](std::uint64_t index, void*) { return keep(index); });
  EXPECT_TRUE(replaced) << (replaced ? "" : replaced.failure().reason);
}

// A record stored as the entry window stores one: appended to the file at the name.
void submit(const std::string& name, const std::string& bytes) {
  FileMgr<Selection> files;
  files.setFileName(name.c_str());
  const Selection record = selectionFrom(bytes);
  files.openWrite();
  files.writeRecord(&record, kRecord, -1);
  files.closeWrite();
}

// What lies at a name, without following a link: its kind and, for a file, its bytes.
std::string whatIsAt(const std::string& name) {
  struct stat status;
  if (::lstat(name.c_str(), &status) != 0) return "nothing";
  if (S_ISLNK(status.st_mode)) {
    char target[256] = {};
    const ssize_t got = ::readlink(name.c_str(), target, sizeof target - 1);
    return "link to " + std::string(target, got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  if (S_ISDIR(status.st_mode)) return "folder";
  if (S_ISFIFO(status.st_mode)) return "fifo";
  return "file of " + std::to_string(status.st_ino) + ": " + readFile(name);
}

TEST_F(BackupRestoreTest, GoingBackTwiceGivesTheFileBackByteForByte) {
  const std::string before = records(5);
  writeFile(path(), before);
  change(path(), [](std::uint64_t index) { return index != 2; });
  const std::string edited = readFile(path());
  const std::string editedAt = whatIsAt(path()), backupAt = whatIsAt(path("videos.dat~"));
  ASSERT_EQ(readFile(path("videos.dat~")), before);

  EXPECT_EQ(restoreError(path()), "");
  EXPECT_TRUE(sameBytes(readFile(path()), before));
  EXPECT_TRUE(sameBytes(readFile(path("videos.dat~")), edited));
  // The files themselves changed names: nothing was copied.
  EXPECT_EQ(whatIsAt(path()), backupAt);
  EXPECT_EQ(whatIsAt(path("videos.dat~")), editedAt);

  EXPECT_EQ(restoreError(path()), "");
  EXPECT_EQ(whatIsAt(path()), editedAt);
  EXPECT_EQ(whatIsAt(path("videos.dat~")), backupAt);
}

TEST_F(BackupRestoreTest, ThroughASymbolicLinkTheFileItLeadsToAndItsBackupAreExchanged) {
  ASSERT_EQ(::mkdir(path("real").c_str(), 0755), 0);
  writeFile(path("real/videos.dat"), records(3));
  ASSERT_EQ(::symlink("real/videos.dat", path("link.dat").c_str()), 0);
  change(path("link.dat"), [](std::uint64_t index) { return index != 0; });
  EXPECT_EQ(backupNameOf(path("link.dat").c_str()), path("real/videos.dat~"));
  EXPECT_EQ(restoreError(path("link.dat")), "");
  EXPECT_EQ(whatIsAt(path("link.dat")), "link to real/videos.dat");
  EXPECT_EQ(readFile(path("real/videos.dat")), records(3));
  EXPECT_EQ(readFile(path("real/videos.dat~")), records(3).substr(kRecord));
  EXPECT_EQ(whatIsAt(path("link.dat~")), "nothing");
}

// Videos stored after the change stay in the collection: the backup comes back with them after
// its own, and NAME~ is the file as it was, so that undo again gives it back, videos and all.
TEST_F(BackupRestoreTest, VideosStoredSinceTheChangeStayInTheFileBroughtBack) {
  const std::string before = records(4), stored = records(2, "NEW");
  writeFile(path(), before);
  change(path(), [](std::uint64_t index) { return index != 1; });
  const std::string deleted = before.substr(0, kRecord) + before.substr(2 * kRecord);
  submit(path(), stored.substr(0, kRecord));
  submit(path(), stored.substr(kRecord));
  const FileResult<RestoredBackup> restored =
      restoreBackup(path().c_str(), std::chrono::milliseconds(100));
  ASSERT_TRUE(restored) << restored.failure().reason;
  EXPECT_EQ(restored->storedSince, 2u);
  EXPECT_EQ(restored->records, 6u);
  EXPECT_TRUE(sameBytes(readFile(path()), before + stored));
  EXPECT_TRUE(sameBytes(readFile(path("videos.dat~")), deleted + stored));
  // Nothing stored since the undo: undo again exchanges the two.
  const std::string restoredAt = whatIsAt(path()), backupAt = whatIsAt(path("videos.dat~"));
  EXPECT_EQ(restoreError(path()), "");
  EXPECT_EQ(whatIsAt(path()), backupAt);
  EXPECT_EQ(whatIsAt(path("videos.dat~")), restoredAt);
}

// The file's permissions narrowed after the change: the backup comes back with them, not with
// its own wider ones, and undo again is the plain exchange.
TEST_F(BackupRestoreTest, UndoNeverWidensWhoMayReadTheFile) {
  const std::string before = records(3);
  writeFile(path(), before);
  ASSERT_EQ(::chmod(path().c_str(), 0644), 0);
  change(path(), [](std::uint64_t index) { return index != 0; });
  ASSERT_EQ(::chmod(path().c_str(), 0600), 0);
  EXPECT_EQ(restoreError(path()), "");
  EXPECT_TRUE(sameBytes(readFile(path()), before));
  struct stat now;
  ASSERT_EQ(::stat(path().c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0600u);
  EXPECT_TRUE(sameBytes(readFile(path("videos.dat~")), before.substr(kRecord)));
  const std::string restoredAt = whatIsAt(path()), backupAt = whatIsAt(path("videos.dat~"));
  EXPECT_EQ(restoreError(path()), "");
  EXPECT_EQ(whatIsAt(path()), backupAt);
  EXPECT_EQ(whatIsAt(path("videos.dat~")), restoredAt);
}

TEST_F(BackupRestoreTest, WhatCannotBeBroughtBackLeavesBothNamesAsTheyWere) {
  const std::string backup = path("videos.dat~");
  const int held = [&] {
    writeFile(path(), records(2));
    return ::open(path().c_str(), O_RDONLY);
  }();
  struct Case {
    std::string error;
    std::function<void()> make;  // puts a backup (or none) beside a file of two records
    std::string name = "videos.dat";
  } cases[] = {
      {"there is no backup " + backup + " to go back to", [] {}},
      {"the backup " + backup + " is a symbolic link, not a file",
       [&] {
         writeFile(path("elsewhere"), records(1));
         ASSERT_EQ(::symlink("elsewhere", backup.c_str()), 0);
       }},
      {"the backup " + backup + ": Is a directory", [&] { ::mkdir(backup.c_str(), 0755); }},
      {"the backup " + backup + ": not a regular file", [&] { ::mkfifo(backup.c_str(), 0600); }},
      {"the backup " + backup +
           ": this is not a video collection: a text file; nothing in it "
           "was changed",
       [&] { writeFile(backup, "milk\neggs\n"); }},
      {"the backup " + backup + " is the file itself, under a second name",
       [&] { ASSERT_EQ(::link(path().c_str(), backup.c_str()), 0); }},
      {"another writer keeps its lock",
       [&] {
         writeFile(backup, records(1));
         ASSERT_EQ(::flock(held, LOCK_EX), 0);
       }},
      {"cannot open it for writing: No such file or directory",
       [&] { writeFile(path("missing~"), records(1)); }, "missing"},
      {"the backup " + backup + " holds no note of the change that followed it (",
       [&] { writeFile(backup, records(1)); }},
      {"it was changed otherwise than by storing videos since the change after " + backup +
           " (it holds 2 records, the change left 1)",
       [&] {
         writeFile(path(), records(1));
         change(path(), [](std::uint64_t) { return true; });
         writeFile(path(), records(2, "X"));  // in place: the change's last record is gone
       }},
      {"it is not the file that the change after " + backup +
           " put in place (another program or change replaced it since)",
       [&] {
         change(path(), [](std::uint64_t) { return true; });
         writeFile(path("copy"), readFile(path()));
         ::rename(path("copy").c_str(), path().c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::filesystem::remove_all(backup);
    writeFile(path(), records(2));
    c.make();
    const std::string fileAt = whatIsAt(path(c.name)), backupAt = whatIsAt(path(c.name + "~"));
    // The words begin so, and end with the reason when they end with a bracket here.
    const std::string error = restoreError(path(c.name));
    EXPECT_EQ(c.error.ends_with("(") || c.error.ends_with("back")
                  ? error.substr(0, c.error.size())
                  : error.substr(0, error.find("; nothing is undone")),
              c.error);
    EXPECT_EQ(whatIsAt(path(c.name)), fileAt);
    EXPECT_EQ(whatIsAt(path(c.name + "~")), backupAt);
    ::flock(held, LOCK_UN);
  }
  ::close(held);
}

// A NAME~ that another user put there (in a folder others may write) is never swapped in as the
// collection, even by root, who could.
TEST_F(BackupRestoreTest, ABackupOfAnotherOwnerIsNotBroughtBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  writeFile(path(), records(2));
  change(path(), [](std::uint64_t) { return true; });
  ASSERT_EQ(::chown(path("videos.dat~").c_str(), 4321, 4321), 0);
  const std::string fileAt = whatIsAt(path()), backupAt = whatIsAt(path("videos.dat~"));
  EXPECT_TRUE(restoreError(path()).starts_with(
      "the backup " + path("videos.dat~") +
      " does not belong to the file's owner, so it is not brought back"));
  EXPECT_EQ(whatIsAt(path()), fileAt);
  EXPECT_EQ(whatIsAt(path("videos.dat~")), backupAt);
}

}  // namespace
