// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file_mgr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "record_files.h"

namespace {

using namespace record_files;
using Mgr = FileMgr<Selection>;

// The open flags of each descriptor this process holds on `path`.
std::vector<int> flagsOfDescriptorsOn(const std::string& path) {
  // Compares the link text that /proc gives for each descriptor, so `path` must be absolute and
  // free of symbolic links: the kernel reports the resolved name.
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // A file removed while open shows up with " (deleted)" after its name. The input table removes
    // files under an open pass and still expects to count their descriptors. Pipes, sockets and
    // the descriptor of this directory scan have other targets and drop out here.
    if (error || (target != path && target != path + " (deleted)")) continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    // The text is read word by word until the key "flags:" turns up. Its value is octal, so
    // "0100002" needs base 8 for its low bits to come out as O_RDWR.
    for (std::string key; info >> key;) {
      std::string flags;
      if (key == "flags:" && info >> flags) found.push_back(std::stoi(flags, nullptr, 8));
    }
  }
  return found;
}

// Descriptors this process holds on `path` with access `mode`: whether a stream has it open.
int descriptorsOn(const std::string& path, int mode) {
  int count = 0;
  // The access mode is a small number inside the flags, not a set of bits: O_RDONLY is 0, so a
  // plain bit test could never find a reading descriptor. Masking and comparing works for each
  // mode.
  for (const int flags : flagsOfDescriptorsOn(path)) count += (flags & O_ACCMODE) == mode;
  return count;
}

using FileMgrTest = RecordFileTest;

// Each row brings outFile to a state, runs one operation and looks at what it left: whether
// the file is open for writing, and what a following writeRecord does (FileNotOpened: failed;
// FileWriteError: closed and good; none: open and good).
TEST_F(FileMgrTest, OutputStreamFollowsItsStateTable) {
  // The rows name these set-ups by key, and a misspelt key makes at() throw instead of quietly
  // skipping the row.
  const std::map<std::string, std::function<void(Mgr&)>> setups = {
      {"closed, good", [](Mgr&) {}},
      {"open, good", [](Mgr& m) { m.openWrite(); }},
      {"open, failed",
       [](Mgr& m) {
         m.openWrite();
         Selection r;
         // A refused position fails the stream but leaves its descriptor open, which is what sets
         // this state apart from the closed one below.
         EXPECT_EQ(thrown([&] { m.writeRecord(&r, 108, -5); }), "FileWriteError");
       }},
      {"closed, failed",
       [](Mgr& m) {
         Selection r;
         // Writing without an open reports FileWriteError once. That failure sticks, so a second
         // write would report FileNotOpened.
         EXPECT_EQ(thrown([&] { m.writeRecord(&r, 108, -1); }), "FileWriteError");
       }},
  };
  // Shared by reference with the operations below and with the final probe, so it has to outlive
  // both.
  Selection record;
  const std::map<std::string, std::function<void(Mgr&)>> operations = {
      {"openWrite", [](Mgr& m) { m.openWrite(); }},
      {"writeRecord", [&](Mgr& m) { m.writeRecord(&record, 108, -1); }},
      {"writeRecord to a bad position", [&](Mgr& m) { m.writeRecord(&record, 108, -5); }},
      {"closeWrite", [](Mgr& m) { m.closeWrite(); }},
  };
  // One line of the state table. `throws` and `nextWrite` hold what thrown() returns, with "none"
  // for a call that throws nothing.
  struct Row {
    const char* state;
    const char* operation;
    bool openable;  // false: the name lies in a missing folder
    const char* throws;
    bool open;
    const char* nextWrite;
  };
  // The output failure is never cleared. From "closed, failed", openWrite does open the file, so
  // one descriptor is found, yet it throws OpenWriteError and the next write gives FileNotOpened.
  // From "open, failed", closeWrite releases the descriptor and the failure still stays.
  const Row rows[] = {
      {"closed, good", "openWrite", true, "none", true, "none"},
      {"closed, good", "openWrite", false, "OpenWriteError", false, "FileNotOpened"},
      {"closed, good", "writeRecord", true, "FileWriteError", false, "FileNotOpened"},
      {"closed, good", "closeWrite", true, "none", false, "FileWriteError"},
      {"open, good", "openWrite", true, "OpenWriteError", true, "FileNotOpened"},
      {"open, good", "writeRecord", true, "none", true, "none"},
      {"open, good", "writeRecord to a bad position", true, "FileWriteError", true,
       "FileNotOpened"},
      {"open, good", "closeWrite", true, "none", false, "FileWriteError"},
      {"open, failed", "openWrite", true, "OpenWriteError", true, "FileNotOpened"},
      {"open, failed", "writeRecord", true, "FileNotOpened", true, "FileNotOpened"},
      {"open, failed", "closeWrite", true, "none", false, "FileNotOpened"},
      {"closed, failed", "openWrite", true, "OpenWriteError", true, "FileNotOpened"},
      {"closed, failed", "openWrite", false, "OpenWriteError", false, "FileNotOpened"},
      {"closed, failed", "writeRecord", true, "FileNotOpened", false, "FileNotOpened"},
      {"closed, failed", "closeWrite", true, "none", false, "FileNotOpened"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.state) + " | " + row.operation +
                 (row.openable ? "" : " | missing"));
    // A new name for each row keeps the files of earlier rows out of the result. One branch runs
    // per row, so the number goes up once.
    const std::string name = row.openable ? path("out" + std::to_string(++n))
                                          : path("missing/out" + std::to_string(++n));
    // A new manager is needed for each row, because a name can be bound once and a failed output
    // stays failed.
    Mgr files;
    files.setFileName(name.c_str());
    setups.at(row.state)(files);
    EXPECT_EQ(thrown([&] { operations.at(row.operation)(files); }), row.throws);
    // The output side holds its file with O_RDWR, so this mode tells it from a reading descriptor.
    // The check comes before the probe below, which changes the state itself: on a closed, good
    // stream it causes a failure.
    EXPECT_EQ(descriptorsOn(name, O_RDWR), row.open ? 1 : 0);
    EXPECT_EQ(thrown([&] { files.writeRecord(&record, 108, -1); }), row.nextWrite);
  }
}

// Each row brings inFile to a state on a file of two records (then removes the file when the
// row says so), runs one operation and looks at what it left: whether the file is open for
// reading, and what a following readRecord does ("at N": open and good at byte N;
// FileReadError: closed and good; FileNotOpened: failed).
TEST_F(FileMgrTest, InputStreamFollowsItsStateTable) {
  // Opens a pass and reads `records` of the file's two records.
  auto passAfter = [](int records) {
    // `records` is captured by value because the returned function runs long after passAfter has
    // returned.
    return [records](Mgr& m) {
      m.openRead();
      Selection r;
      for (int i = 0; i < records; ++i) m.readRecord(&r, 108);
    };
  };
  const std::map<std::string, std::function<void(Mgr&)>> setups = {
      {"closed, good", [](Mgr&) {}},
      {"open, good", passAfter(1)},
      {"open, good, at the end", passAfter(2)},
      {"open, failed",
       [&](Mgr& m) {
         // Two reads use up the 216 bytes of the file. The third throws EndOfFile, which fails the
         // stream but leaves the file open.
         passAfter(2)(m);
         Selection r;
         EXPECT_EQ(thrown([&] { m.readRecord(&r, 108); }), "EndOfFile");
       }},
      {"closed, failed",
       [](Mgr& m) {
         Selection r;
         EXPECT_EQ(thrown([&] { m.readRecord(&r, 108); }), "FileReadError");
       }},
  };
  // Written by the operations through a reference. The loop sets it back to -1 before each run, so
  // an operation that throws or returns nothing leaves -1.
  std::int32_t result = -1;
  const std::map<std::string, std::function<void(Mgr&)>> operations = {
      {"openRead", [](Mgr& m) { m.openRead(); }},
      {"recordCount", [&](Mgr& m) { result = m.recordCount(); }},
      {"readRecord",
       [&](Mgr& m) {
         Selection r;
         result = m.readRecord(&r, 108);
       }},
  };
  // Turns the outcome of one read into a single word to compare. After one record has been read,
  // the next read starts at byte 108 and gives "at 108".
  auto nextRead = [](Mgr& m) {
    Selection r;
    std::int32_t at = -1;
    const std::string failure = thrown([&] { at = m.readRecord(&r, 108); });
    return failure == "none" ? "at " + std::to_string(at) : failure;
  };
  // One line of the input table. `result` is a count for recordCount and a byte offset for
  // readRecord, so 2 means two records and 108 means the second record.
  struct Row {
    const char* state;
    const char* operation;
    bool present;  // false: the file is removed after the set-up
    const char* throws;
    std::int32_t result;  // of recordCount or readRecord, -1 for none
    bool open;
    const char* nextRead;
  };
  // Unlike the output side, a failed input recovers: openRead on a present file starts again at
  // byte 0. recordCount does not clear a failure. On an open, failed stream it still counts 2,
  // while on a closed, failed one it throws OpenReadError and leaves the file open.
  const Row rows[] = {
      {"closed, good", "openRead", true, "none", -1, true, "at 0"},
      {"closed, good", "openRead", false, "OpenReadError", -1, false, "FileNotOpened"},
      {"closed, good", "recordCount", true, "none", 2, false, "FileReadError"},
      {"closed, good", "recordCount", false, "OpenReadError", -1, false, "FileNotOpened"},
      {"closed, good", "readRecord", true, "FileReadError", -1, false, "FileNotOpened"},
      // A further openRead starts a new pass; recordCount leaves the pass where it was.
      {"open, good", "openRead", true, "none", -1, true, "at 0"},
      {"open, good", "openRead", false, "OpenReadError", -1, false, "FileNotOpened"},
      {"open, good", "recordCount", true, "none", 2, true, "at 108"},
      {"open, good", "recordCount", false, "OpenReadError", -1, true, "at 108"},
      {"open, good", "readRecord", true, "none", 108, true, "EndOfFile"},
      {"open, good, at the end", "readRecord", true, "EndOfFile", -1, true, "FileNotOpened"},
      {"open, failed", "openRead", true, "none", -1, true, "at 0"},
      {"open, failed", "recordCount", true, "none", 2, true, "FileNotOpened"},
      {"open, failed", "readRecord", true, "FileNotOpened", -1, true, "FileNotOpened"},
      {"closed, failed", "openRead", true, "none", -1, true, "at 0"},
      {"closed, failed", "openRead", false, "OpenReadError", -1, false, "FileNotOpened"},
      {"closed, failed", "recordCount", true, "OpenReadError", -1, true, "FileNotOpened"},
      {"closed, failed", "recordCount", false, "OpenReadError", -1, false, "FileNotOpened"},
      {"closed, failed", "readRecord", true, "FileNotOpened", -1, false, "FileNotOpened"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.state) + " | " + row.operation +
                 (row.present ? "" : " | removed"));
    const std::string name = path("in" + std::to_string(++n));
    writeFile(name, recordBytes("FIRST", "A") + recordBytes("SECOND", "B"));
    Mgr files;
    files.setFileName(name.c_str());
    setups.at(row.state)(files);
    // Removal has to follow the set-up, since the set-ups that start a pass need the file to be
    // there.
    if (!row.present) std::filesystem::remove(name);
    result = -1;
    EXPECT_EQ(thrown([&] { operations.at(row.operation)(files); }), row.throws);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(descriptorsOn(name, O_RDONLY), row.open ? 1 : 0);
    // Kept for last because this read moves or fails the stream, which would spoil the checks
    // above.
    EXPECT_EQ(nextRead(files), row.nextRead);
  }
}

TEST_F(FileMgrTest, EveryFileOperationNeedsABoundName) {
  Mgr files;
  // The same manager is used for the three calls, so the unset name is still what gets reported
  // after an earlier call has failed.
  EXPECT_EQ(thrown([&] { files.openWrite(); }), "FileNameUnset");
  EXPECT_EQ(thrown([&] { files.recordCount(); }), "FileNameUnset");
  EXPECT_EQ(thrown([&] { files.openRead(); }), "FileNameUnset");
  // The blank held before binding is never used as a name.
  EXPECT_FALSE(exists(" "));
}

TEST_F(FileMgrTest, BindsOneNameForTheWholeRun) {
  Mgr files;
  files.setFileName(path("first").c_str());
  // The refused second name must leave the first in force, which the write below shows by creating
  // "first" and not "second".
  EXPECT_EQ(thrown([&] { files.setFileName(path("second").c_str()); }), "FileNameSet");
  files.openWrite();
  files.closeWrite();
  EXPECT_TRUE(exists(path("first")));
  EXPECT_FALSE(exists(path("second")));
}

TEST_F(FileMgrTest, BindsTheFirstEightyBytesOfALongName) {
  const std::string prefix = dir_ + "/";
  // Keeps the subtraction below from wrapping, as sizes are unsigned. With a prefix of 30 bytes,
  // the bound name gets 50 letters to reach 80 and the typed name is 100 bytes long.
  ASSERT_LT(prefix.size(), 79u) << "the scratch folder's name leaves no room";
  const std::string bound = prefix + std::string(80 - prefix.size(), 'n');
  const std::string typed = bound + std::string(20, 'x');
  Mgr files;
  files.setFileName(typed.c_str());
  files.openWrite();
  files.closeWrite();
  EXPECT_TRUE(exists(bound));
  // The scratch folder's first entry must be the cut name, so a file created under the full typed
  // name would show here.
  EXPECT_EQ(std::filesystem::directory_iterator(dir_)->path(), bound);
}

TEST_F(FileMgrTest, AnEmptyNameIsBoundAndNeverOpens) {
  Mgr files;
  files.setFileName("");
  EXPECT_EQ(thrown([&] { files.openWrite(); }), "OpenWriteError");
  // A failed open does not release the binding, so a usable name is refused as well.
  EXPECT_EQ(thrown([&] { files.setFileName(path().c_str()); }), "FileNameSet");
  EXPECT_EQ(thrown([&] { files.openWrite(); }), "OpenWriteError");
}

TEST_F(FileMgrTest, OpenWriteCreatesAMissingFileAndKeepsAnExistingOne) {
  // The mask belongs to the whole process. It is fixed here so the expected mode does not depend
  // on the environment, and put back before the first assertion that could leave the test.
  const mode_t oldMask = ::umask(027);
  Mgr fresh;
  fresh.setFileName(path("new").c_str());
  fresh.openWrite();
  fresh.closeWrite();
  ::umask(oldMask);
  struct stat status;
  ASSERT_EQ(::stat(path("new").c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);  // 0666 less the mask

  // Bytes to compare afterwards: opening for writing must neither cut the file nor add to it when
  // no record is written.
  const std::string old = recordBytes("OLD", "KEPT", 1, 2, 3, 1950);
  writeFile(path("old"), old);
  Mgr existing;
  existing.setFileName(path("old").c_str());
  existing.openWrite();
  existing.closeWrite();
  EXPECT_EQ(readFile(path("old")), old);
}

TEST_F(FileMgrTest, AppendsRecordsThatReadBackInOrder) {
  Mgr files;
  files.setFileName(path().c_str());
  files.openWrite();
  files.closeWrite();
  std::string expected;
  const std::int32_t years[] = {1979, -1, 2024};
  for (std::int32_t year : years) {
    // Text goes in as lower case and is expected in upper case, so "alien 1979" must be stored as
    // "ALIEN 1979". The year -1 checks that a negative number survives storage.
    const Selection record = makeSelection("alien " + std::to_string(year), "ridley", year);
    // Opened and closed around each record, since opening a stream that is already open throws and
    // fails the output for good.
    files.openWrite();
    files.writeRecord(&record, 108, -1);
    expected += recordBytes("ALIEN " + std::to_string(year), "RIDLEY", 1, 2, 3, year);
    EXPECT_EQ(readFile(path()), expected) << "the record is in the file before closeWrite";
    files.closeWrite();
  }
  EXPECT_EQ(files.recordCount(), 3);

  expectPass(files, expected);
  Selection after;
  // The pass has already met the end of the file, which failed the input, so another read gives
  // FileNotOpened and not a second EndOfFile.
  EXPECT_EQ(thrown([&] { files.readRecord(&after, 108); }), "FileNotOpened");
}

TEST_F(FileMgrTest, AnEmptyFileHoldsNoRecord) {
  writeFile(path(), "");
  Mgr files;
  files.setFileName(path().c_str());
  EXPECT_EQ(files.recordCount(), 0);
  // Opening an empty file for reading is no error; the pass simply yields no record.
  expectPass(files, "");
  Selection record;
  EXPECT_EQ(thrown([&] { files.readRecord(&record, 108); }), "FileNotOpened");
}

TEST_F(FileMgrTest, BytesAfterTheLastWholeRecordAreNoRecordAndAreDroppedByTheNextAppend) {
  const std::string three =
      recordBytes("ONE", "A") + recordBytes("TWO", "B") + recordBytes("THREE", "C", 0, 0, 0, 1999);
  writeFile(path(), three + "TORN!!");  // 330 bytes
  Mgr files;
  files.setFileName(path().c_str());
  EXPECT_EQ(files.recordCount(), 3);

  // The last read reports the end of the file, but the bytes it found are already in the caller's
  // record. That is why the tail can be looked at here.
  const Selection tail = expectPass(files, three);
  EXPECT_EQ(bytesOf(tail).substr(0, 6), "TORN!!");

  const Selection fourth = makeSelection("four", "d");
  files.openWrite();
  files.writeRecord(&fourth, 108, -1);
  files.closeWrite();
  // The fourth record starts at byte 324, where the whole records end, and not at 330. The file is
  // then 432 bytes long.
  EXPECT_EQ(readFile(path()), three + bytesOf(fourth));
  EXPECT_EQ(files.recordCount(), 4);
}

TEST_F(FileMgrTest, WritesLandAtTheEndWhateverThePositionSays) {
  const std::string first = recordBytes("FIRST", "A");
  writeFile(path(), first);
  const Selection second = makeSelection("second", "b");
  Mgr files;
  files.setFileName(path().c_str());
  files.openWrite();
  // Position 0 would overwrite the first record if it were obeyed. The file must grow to 216 bytes
  // instead.
  files.writeRecord(&second, 108, 0);
  files.closeWrite();
  EXPECT_EQ(readFile(path()), first + bytesOf(second));
}

TEST_F(FileMgrTest, CountingAMissingFileCreatesNone) {
  Mgr files;
  files.setFileName(path().c_str());
  EXPECT_EQ(thrown([&] { files.recordCount(); }), "OpenReadError");
  EXPECT_FALSE(exists(path()));
}

TEST_F(FileMgrTest, NegativeSizesMoveNoBytes) {
  writeFile(path(), recordBytes("KEPT", "A"));
  Mgr files;
  files.setFileName(path().c_str());
  Selection record;
  files.openWrite();
  EXPECT_EQ(thrown([&] { files.writeRecord(&record, -1, -1); }), "FileWriteError");
  // The failed write above does not stand in the way: input and output keep separate states.
  files.openRead();
  EXPECT_EQ(thrown([&] { files.readRecord(&record, -108); }), "FileReadError");
  // The record still has its default text, so the refused read has not touched the caller's
  // memory.
  EXPECT_EQ(bytesOf(record), recordBytes("UNKNOWN", "UNKNOWN"));
  EXPECT_EQ(readFile(path()), recordBytes("KEPT", "A"));
}

// A program started from this one inherits no descriptor of the record file, and reads and
// writes wait for the disk: the non-blocking open that checks the file is undone.
TEST_F(FileMgrTest, TheFileIsOpenCloseOnExecAndBlocking) {
  Mgr files;
  files.setFileName(path().c_str());
  files.openWrite();
  files.openRead();
  const std::vector<int> flags = flagsOfDescriptorsOn(path());
  // Both streams are open at once, one descriptor each. Stopping here on any other number keeps
  // the loop below from passing over an empty list.
  ASSERT_EQ(flags.size(), 2u);
  for (const int f : flags) {
    EXPECT_TRUE(f & O_CLOEXEC) << std::oct << f;
    EXPECT_FALSE(f & O_NONBLOCK) << std::oct << f;
  }
}

}  // namespace
