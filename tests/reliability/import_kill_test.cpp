// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// A large import killed with SIGKILL at a few moments of its run: the file manager then counts
// and reads only the records from before it, and the next SUBMIT or import leaves exactly those
// records plus its own. While the import is alive, readers see only the records from before it.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "storage/batch_append.h"
#include "tests/storage/record_files.h"
#include "writer_records.h"

namespace {

using record_files::readFile;
using record_files::RecordFileTest;
using writer_records::bytesOf;
using writer_records::kRecord;
using writer_records::recordFor;

using ImportKillTest = RecordFileTest;

constexpr std::int32_t kBefore = 1000;
constexpr std::int32_t kImportRows = 400'000;  // 43 MB: many buffers

// Where the import is when it is killed.
enum class Moment {
  recorded,   // the rollback record written, nothing appended yet
  buffers,    // some buffers written, waiting for more rows
  writing,    // appending without a pause
  committed,  // commit() returned
};

// An import (writer 1's records) in a forked child. It says 'r' once at the moment asked for
// (for `writing`, once it has started) and then waits to be killed.
class ImportChild {
 public:
  ImportChild(const std::string& file, Moment moment) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      run(file, moment, fds[1]);
    }
    ::close(fds[1]);
    said_ = fds[0];
  }
  ~ImportChild() {
    kill();
    ::close(said_);
  }
  ImportChild(const ImportChild&) = delete;
  ImportChild& operator=(const ImportChild&) = delete;

  bool ready() {
    char c = 0;
    return ::read(said_, &c, 1) == 1 && c == 'r';
  }
  // Kills the child and waits for it; true when SIGKILL ended it.
  bool kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  [[noreturn]] static void run(const std::string& file, Moment moment, int say) {
    try {
      BatchAppend batch(file.c_str(), kRecord);
      std::int32_t rows = 0;
      const auto add = [&](std::int32_t count) {
        for (; count > 0; --count, ++rows) {
          const Selection record = recordFor(1, rows);
          batch.add(&record);
        }
      };
      if (moment == Moment::writing) {
        if (::write(say, "r", 1) != 1) ::_exit(1);
        add(kImportRows);
      } else if (moment == Moment::buffers) {
        add(3 * 8192 + 100);
      } else if (moment == Moment::committed) {
        add(20'000);
        batch.commit();
      }
      if (moment != Moment::writing && ::write(say, "r", 1) != 1) ::_exit(1);
      ::pause();
    } catch (...) {
    }
    ::_exit(1);
  }

  pid_t pid_ = -1;
  int said_ = -1;
};

std::string recordsOf(std::int32_t writer, std::int32_t count) {
  std::string bytes;
  for (std::int32_t i = 0; i < count; ++i) bytes += bytesOf(recordFor(writer, i));
  return bytes;
}

off_t sizeOf(const std::string& file) {
  struct stat status;
  return ::stat(file.c_str(), &status) == 0 ? status.st_size : -1;
}

void submit(const std::string& file, const Selection& record) {
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  files.openWrite();
  files.writeRecord(&record, sizeof record, -1);
  files.closeWrite();
}

std::int32_t countOf(const std::string& file) {
  FileMgr<Selection> files;
  files.setFileName(file.c_str());
  return files.recordCount();
}

TEST_F(ImportKillTest, AKilledImportLeavesTheRecordsBeforeItForEveryReaderAndWriter) {
  const std::string before = recordsOf(0, kBefore);
  struct Case {
    Moment moment;
    const char* when;
    bool nextIsImport;  // else a SUBMIT through the file manager
  } cases[] = {
      {Moment::recorded, "before its first byte", false},
      {Moment::buffers, "between two buffers", true},
      {Moment::writing, "while it writes", false},
      {Moment::writing, "while it writes", true},
      {Moment::committed, "after its commit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("killed ") + c.when + (c.nextIsImport ? ", then an import" : ""));
    const std::string file = path();
    record_files::writeFile(file, before);
    {
      ImportChild child(file, c.moment);
      ASSERT_TRUE(child.ready());
      if (c.moment == Moment::writing) {
        // Some megabytes in, at whatever moment of a write the kill comes.
        while (sizeOf(file) < static_cast<off_t>(before.size()) + (1 << 22)) {
          std::this_thread::yield();
        }
      }
      if (c.moment == Moment::buffers) {
        ASSERT_EQ(sizeOf(file), static_cast<off_t>(before.size() + 3 * 8192 * kRecord));
        // Alive, the import holds the lock: readers count and read the records before it.
        EXPECT_EQ(countOf(file), kBefore);
        FileMgr<Selection> files;
        files.setFileName(file.c_str());
        record_files::expectPass(files, before);
      }
      ASSERT_TRUE(child.kill());
    }
    std::printf("killed %s: %zu bytes before, %lld at the kill", c.when, before.size(),
                static_cast<long long>(sizeOf(file)));

    const std::string expected =
        c.moment == Moment::committed ? before + recordsOf(1, 20'000) : before;
    const auto records = static_cast<std::int32_t>(expected.size() / kRecord);
    EXPECT_EQ(countOf(file), records);
    if (c.moment != Moment::committed) {
      EXPECT_TRUE(record_files::exists(file + ".rollback"));
    }
    if (c.nextIsImport) {
      BatchAppend batch(file.c_str(), kRecord);
      for (std::int32_t i = 0; i < 2; ++i) {
        const Selection record = recordFor(2, i);
        batch.add(&record);
      }
      batch.commit();
    } else {
      submit(file, recordFor(2, 0));
    }
    const std::string after = readFile(file);
    std::printf(", %zu after the next %s\n", after.size(), c.nextIsImport ? "import" : "SUBMIT");
    EXPECT_EQ(after, expected + recordsOf(2, c.nextIsImport ? 2 : 1));
    EXPECT_FALSE(record_files::exists(file + ".rollback"));
    EXPECT_EQ(countOf(file), records + (c.nextIsImport ? 2 : 1));
  }
}

}  // namespace
