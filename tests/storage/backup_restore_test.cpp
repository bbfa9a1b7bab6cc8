// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// Going back to the backup: the two names exchanged, so that going back twice gives the file
// again byte for byte; through a symbolic link; and every refusal leaving both names as they
// were.
#include "storage/backup_restore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "record_files.h"
#include "storage/record_file_rewrite.h"

namespace {

using namespace record_files;
using BackupRestoreTest = RecordFileTest;

std::string records(int count, const std::string& title = "T") {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += recordBytes(title + std::to_string(i), "O", 1, 2, 3, i);
  return bytes;
}

// Why restoreBackup failed, or "" when it brought the backup back.
std::string restoreError(const std::string& name,
                         const std::optional<RecordFileIdentity>& expected = std::nullopt) {
  const FileResult<RecordFileIdentity> restored =
      restoreBackup(name.c_str(), expected, std::chrono::milliseconds(100));
  return restored ? "" : restored.failure().reason;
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
  {
    FileResult<RecordFileRewrite> rewrite = RecordFileRewrite::open(path().c_str(), kRecord);
    ASSERT_TRUE(rewrite);
    ASSERT_TRUE(rewrite->replace([](std::uint64_t index, void*) { return index != 2; }));
  }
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
  writeFile(path("real/videos.dat"), records(2));
  writeFile(path("real/videos.dat~"), records(3));
  ASSERT_EQ(::symlink("real/videos.dat", path("link.dat").c_str()), 0);
  EXPECT_EQ(backupNameOf(path("link.dat").c_str()), path("real/videos.dat~"));
  EXPECT_EQ(restoreError(path("link.dat")), "");
  EXPECT_EQ(whatIsAt(path("link.dat")), "link to real/videos.dat");
  EXPECT_EQ(readFile(path("real/videos.dat")), records(3));
  EXPECT_EQ(readFile(path("real/videos.dat~")), records(2));
  EXPECT_EQ(whatIsAt(path("link.dat~")), "nothing");
}

// The identity a front end saw: going back with it succeeds, and the identity it returns lets
// the next one go back again; a record appended since, or another file put at the name, makes
// the file another, and nothing is undone.
TEST_F(BackupRestoreTest, AnExpectedFileThatChangedMeanwhileIsNotUndone) {
  writeFile(path(), records(2));
  writeFile(path("videos.dat~"), records(1));
  const auto seen = identityOfFile(path().c_str());
  ASSERT_TRUE(seen);
  const FileResult<RecordFileIdentity> restored = restoreBackup(path().c_str(), seen);
  ASSERT_TRUE(restored);
  const RecordFileIdentity back = *restored;
  EXPECT_EQ(readFile(path()), records(1));
  EXPECT_EQ(restoreError(path(), back), "");
  EXPECT_EQ(readFile(path()), records(2));

  const auto changes = {
      std::function<void()>([&] { writeFile(path(), records(3)); }),
      std::function<void()>([&] { ::rename(path("other").c_str(), path().c_str()); }),
  };
  for (const auto& change : changes) {
    writeFile(path(), records(2));
    writeFile(path("other"), records(2));
    const auto before = identityOfFile(path().c_str());
    change();
    const std::string current = whatIsAt(path()), backup = whatIsAt(path("videos.dat~"));
    EXPECT_EQ(restoreError(path(), before),
              "it has been changed since, by another program or another change; going back "
              "would lose that change");
    EXPECT_EQ(whatIsAt(path()), current);
    EXPECT_EQ(whatIsAt(path("videos.dat~")), backup);
  }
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::filesystem::remove_all(backup);
    c.make();
    const std::string fileAt = whatIsAt(path(c.name)), backupAt = whatIsAt(path(c.name + "~"));
    // The words end with the reason, when there is one in brackets.
    const std::string error = restoreError(path(c.name));
    EXPECT_EQ(c.error.ends_with("(") ? error.substr(0, c.error.size()) : error, c.error);
    EXPECT_EQ(whatIsAt(path(c.name)), fileAt);
    EXPECT_EQ(whatIsAt(path(c.name + "~")), backupAt);
  }
  ::close(held);
}

}  // namespace
