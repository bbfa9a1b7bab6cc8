// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Real faults: torn files, a full device, a file-size limit, names that cannot be opened, files
// that go away, and two writers at once.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "record_files.h"
#include "storage/file_mgr.h"

namespace {

using namespace record_files;
using Mgr = FileMgr<Selection>;
using FileFaultTest = RecordFileTest;

// Runs `child` in a forked process and returns its exit code (or 128 + the signal it died of),
// so that process-wide settings it changes never reach the test process.
int inChild(const std::function<int()>& child) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(child());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Writes past `bytes` fail (EFBIG, SIGXFSZ ignored) instead of killing the process: for a child
// process only. `normal` receives the limit before. False when the limit cannot be set.
bool limitFileSize(rlim_t bytes, rlim_t* normal = nullptr) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  if (normal != nullptr) *normal = limit.rlim_cur;
  limit.rlim_cur = bytes;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TEST_F(FileFaultTest, ATornTailIsNeverReadAndTheNextAppendStartsOnARecordBoundary) {
  const std::string whole = recordBytes("FIRST", "A", 1, 2, 3, 1960) + recordBytes("SECOND", "B");
  const std::string torn = recordBytes("TORN RECORD", "CRASHED WRITER", 9, 9, 9, 1999);
  const Selection next = makeSelection("next", "c");
  for (std::size_t cut = 1; cut < kRecord; ++cut) {
    SCOPED_TRACE("tail of " + std::to_string(cut) + " bytes");
    const std::string name = path("torn" + std::to_string(cut));
    writeFile(name, whole + torn.substr(0, cut));
    Mgr files;
    files.setFileName(name.c_str());
    EXPECT_EQ(files.recordCount(), 2);

    const Selection tail = expectPass(files, whole);
    EXPECT_EQ(bytesOf(tail).substr(0, cut), torn.substr(0, cut));

    files.openWrite();
    files.writeRecord(&next, 108, -1);
    files.closeWrite();
    EXPECT_EQ(readFile(name), whole + bytesOf(next));
    EXPECT_EQ(files.recordCount(), 3);
  }
}

// A write refused by a file-size limit of 0 fails outFile for the rest of the run: the limit
// is lifted before the last open, which succeeds and still reports the earlier failure.
TEST_F(FileFaultTest, AFailedWriteLeavesTheOutputFailedForTheRestOfTheRun) {
  writeFile(path(), "");
  const int code = inChild([&] {
    rlim_t normal;
    if (!limitFileSize(0, &normal)) return 2;
    Mgr files;
    files.setFileName(path().c_str());
    files.openWrite();
    const Selection record;
    std::string seen = thrown([&] { files.writeRecord(&record, 108, -1); });
    seen += " " + thrown([&] { files.writeRecord(&record, 108, -1); });
    files.closeWrite();
    limitFileSize(normal);
    seen += " " + thrown([&] { files.openWrite(); });
    return seen == "FileWriteError FileNotOpened OpenWriteError" ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readFile(path()), "");
}

// A file-size limit that the record crosses part way (a short write) or meets at its first byte
// (a refused write): the file keeps exactly the records it had, also after the limit is lifted
// and the streams are closed, so no byte of the failed record is flushed later.
TEST_F(FileFaultTest, AWriteCutShortByAFileSizeLimitLeavesNoPartOfTheRecord) {
  const std::string before = recordBytes("ONE", "A") + recordBytes("TWO", "B");
  struct Case {
    const char* what;
    rlim_t limit;
    std::string tail;
  };
  const Case cases[] = {
      {"short write", 216 + 50, ""},
      {"refused write", 216, ""},
      {"short write after a torn tail", 216 + 50, "TORN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path(), before + c.tail);
    const int code = inChild([&] {
      rlim_t normal;
      if (!limitFileSize(c.limit, &normal)) return 2;
      Mgr files;
      files.setFileName(path().c_str());
      files.openWrite();
      const Selection record;
      const std::string failure = thrown([&] { files.writeRecord(&record, 108, -1); });
      limitFileSize(normal);
      files.closeWrite();
      return failure == "FileWriteError" ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "1: writeRecord did not throw FileWriteError";
    EXPECT_EQ(readFile(path()), before);
  }
}

#if defined(__x86_64__)
constexpr std::uint32_t kThisArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kThisArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kThisArch = 0;
#endif

// From now on every ftruncate of this process fails with EIO, as on a file system that cannot
// cut; false when the kernel takes no such filter.
bool refuseCuts() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return kThisArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A write cut short while the file refuses every cut: the failure is still reported, the part
// written stays as a torn tail, which is never counted or read, and the next append drops it.
// A torn tail that cannot be cut fails the write before any byte is written.
TEST_F(FileFaultTest, WhenTheCutBackFailsTheWriteStillFailsAndTheNextAppendDropsTheTornPart) {
  const std::string before = recordBytes("ONE", "A") + recordBytes("TWO", "B");
  struct Case {
    const char* what;
    std::string tail;
    std::size_t left;  // bytes the failed write leaves
  };
  const Case cases[] = {
      {"short write", "", 216 + 50},
      {"torn tail before the write", "TORN", 216 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path(), before + c.tail);
    const int code = inChild([&] {
      if (!limitFileSize(216 + 50) || !refuseCuts()) return 2;
      Mgr files;
      files.setFileName(path().c_str());
      files.openWrite();
      const Selection record = makeSelection("failed", "x");
      return thrown([&] { files.writeRecord(&record, 108, -1); }) == "FileWriteError" ? 0 : 1;
    });
    if (code == 2) GTEST_SKIP() << "no seccomp filter to refuse the cut";
    EXPECT_EQ(code, 0) << "1: writeRecord did not throw FileWriteError";
    EXPECT_EQ(readFile(path()).size(), c.left);

    Mgr files;
    files.setFileName(path().c_str());
    EXPECT_EQ(files.recordCount(), 2);
    expectPass(files, before);
    const Selection next = makeSelection("next", "c");
    files.openWrite();
    files.writeRecord(&next, 108, -1);
    files.closeWrite();
    EXPECT_EQ(readFile(path()), before + bytesOf(next));
  }
}

TEST_F(FileFaultTest, NamesThatCannotBeOpenedFailTheirOpens) {
  std::filesystem::create_directory(path("folder"));
  const std::string names[] = {path("folder"), path("missing/videos.dat")};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::function<void(Mgr&)> opens[] = {
        [](Mgr& m) { m.openWrite(); },
        [](Mgr& m) { m.recordCount(); },
        [](Mgr& m) { m.openRead(); },
    };
    const char* failures[] = {"OpenWriteError", "OpenReadError", "OpenReadError"};
    for (int i = 0; i < 3; ++i) {
      Mgr files;
      files.setFileName(name.c_str());
      EXPECT_EQ(thrown([&] { opens[i](files); }), failures[i]);
      Selection record;
      EXPECT_EQ(thrown([&] { files.readRecord(&record, 108); }),
                i == 0 ? "FileReadError" : "FileNotOpened");
    }
  }
  EXPECT_FALSE(exists(path("missing")));
  EXPECT_TRUE(std::filesystem::is_empty(path("folder")));
}

TEST_F(FileFaultTest, AFileRemovedAfterBindingCannotBeReadAndIsCreatedAgainByAWrite) {
  Mgr files;
  files.setFileName(path().c_str());
  files.openWrite();
  files.closeWrite();
  std::filesystem::remove(path());

  EXPECT_EQ(thrown([&] { files.recordCount(); }), "OpenReadError");
  EXPECT_EQ(thrown([&] { files.openRead(); }), "OpenReadError");
  Selection record;
  EXPECT_EQ(thrown([&] { files.readRecord(&record, 108); }), "FileNotOpened");

  const Selection stored = makeSelection("again", "a");
  files.openWrite();
  files.writeRecord(&stored, 108, -1);
  files.closeWrite();
  EXPECT_EQ(readFile(path()), bytesOf(stored));
}

TEST_F(FileFaultTest, APassGoesOnWhenTheFileIsRemovedUnderIt) {
  writeFile(path(), recordBytes("ONE", "A") + recordBytes("TWO", "B"));
  Mgr files;
  files.setFileName(path().c_str());
  files.openRead();
  std::filesystem::remove(path());
  Selection record;
  EXPECT_EQ(files.readRecord(&record, 108), 0);
  EXPECT_EQ(files.readRecord(&record, 108), 108);
  EXPECT_EQ(record.titleText(), "TWO");
  EXPECT_EQ(thrown([&] { files.recordCount(); }), "OpenReadError");
}

TEST_F(FileFaultTest, ATitleWithNoZeroByteReadsBackWithinItsField) {
  std::string bytes = recordBytes("", "OWNER", 0, 0, 0, 2001);
  bytes.replace(0, 40, std::string(40, 'T'));
  writeFile(path(), bytes);
  Mgr files;
  files.setFileName(path().c_str());
  files.openRead();
  Selection record;
  files.readRecord(&record, 108);
  EXPECT_EQ(record.titleText(), std::string(40, 'T'));
  EXPECT_EQ(record.ownerText(), "OWNER");
  EXPECT_EQ(record.getYear(), 2001);
}

// Two copies of the program storing at once: every record lands whole, exactly once, in its
// writer's order, and none is taken for another's torn tail.
TEST_F(FileFaultTest, TwoProcessesAppendingAtOnceLoseNoRecord) {
  constexpr int kEach = 300;
  writeFile(path(), "");
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    if (writers[w] == 0) {
      Mgr files;
      files.setFileName(path().c_str());
      for (int i = 0; i < kEach; ++i) {
        const Selection record =
            makeSelection("writer " + std::to_string(w) + " record " + std::to_string(i), "x", i);
        files.openWrite();
        if (thrown([&] { files.writeRecord(&record, 108, -1); }) != "none") ::_exit(1);
        files.closeWrite();
      }
      ::_exit(0);
    }
  }
  for (pid_t writer : writers) {
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const std::string bytes = readFile(path());
  ASSERT_EQ(bytes.size(), 2u * kEach * kRecord);
  int nextOf[2] = {0, 0};
  for (std::size_t at = 0; at < bytes.size(); at += kRecord) {
    const Selection record = selectionFrom(bytes.substr(at, kRecord));
    const int w = record.titleText().substr(0, 8) == "WRITER 1" ? 1 : 0;
    const int i = nextOf[w]++;
    ASSERT_EQ(bytesOf(record),
              bytesOf(makeSelection("writer " + std::to_string(w) + " record " + std::to_string(i),
                                    "x", i)))
        << "at byte " << at;
  }
  EXPECT_EQ(nextOf[0], kEach);
  EXPECT_EQ(nextOf[1], kEach);
}

}  // namespace
