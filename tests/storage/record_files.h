// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Test helpers: record files built from bytes, so that a test checks the format and not the code
// against itself, and a scratch folder per test.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_mgr.h"
#include "storage/record/selection.h"

namespace record_files {

inline constexpr std::size_t kRecord = 108;

inline void putInt(std::string& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// One record as the format lays it out; texts longer than their field are the caller's fault.
inline std::string recordBytes(std::string_view title, std::string_view owner,
                               std::int32_t hours = 0, std::int32_t minutes = 0,
                               std::int32_t seconds = 0, std::int32_t year = 0) {
  std::string bytes(kRecord, '\0');
  bytes.replace(0, title.size(), title);
  bytes.replace(40, owner.size(), owner);
  putInt(bytes, 92, hours);
  putInt(bytes, 96, minutes);
  putInt(bytes, 100, seconds);
  putInt(bytes, 104, year);
  return bytes;
}

inline std::string bytesOf(const Selection& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

inline Selection selectionFrom(std::string_view bytes) {
  Selection record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

inline Selection makeSelection(std::string title, std::string owner, std::int32_t year = 2000) {
  Selection record;
  record.set(title.data(), owner.data(), Duration(1, 2, 3), year);
  return record;
}

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// Large reads until the end: a byte at a time is slow on files of megabytes in a debug build,
// and a size measured first is 0 for the files of /proc.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}

// Whether two files' bytes are the same; a failure gives the sizes and the first byte that
// differs rather than megabytes of both.
inline ::testing::AssertionResult sameBytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure()
         << actual.size() << " bytes where " << expected.size() << " were expected, the first "
         << "difference at byte " << (at.first - actual.begin());
}

inline bool exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// The names in the folder `dir`, hidden ones included.
inline std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Files that are no record file, as a mistyped name finds them: what each is, and its bytes.
struct OtherFile {
  const char* what;
  std::string bytes;
};
inline std::vector<OtherFile> otherFiles() {
  std::string binary(3 * kRecord, '\0');  // a picture's start, then its data
  binary.replace(0, 16, std::string_view("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  for (std::size_t i = 16; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37 + 11);
  // UTF-32 puts its zero bytes where a record's terminators are; 108 bytes of it are 27 letters.
  std::string utf32;
  for (const char letter : std::string(27 * 20, 'A'))
    utf32 += std::string(1, letter) + '\0' + '\0' + '\0';
  std::string unended;  // records most of which lack the zero bytes at their title's end
  for (int i = 0; i < 10; ++i) {
    std::string one = recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979);
    if (i % 3 != 0) one[39] = 'X';
    unended += one;
  }
  return {
      {"a note", "Remember: call Anna about the DVD box.\n\n"},
      {"a text in UTF-32 of 20 records' size", utf32},
      {"a disk image of zero bytes", std::string(1000 * kRecord, '\0')},
      {"records that mostly lack their terminators", unended},
      {"a CSV",
       "title,owner,hours,minutes,seconds,year\nALIEN,RIDLEY,1,57,0,1979\n"
       "HEAT,MANN,2,50,0,1995\nRAN,KUROSAWA,2,42,0,1985\n"},
      {"another program's binary", binary},
      {"a short file that is no record's start", std::string("PK\x03\x04\x14\0\0\0\x08\0", 10)},
  };
}

// The name of the exception `action` threw, or "none".
template <typename Action>
std::string thrown(Action&& action) {
  try {
    action();
  } catch (const FileNameUnset&) {
    return "FileNameUnset";
  } catch (const FileNameSet&) {
    return "FileNameSet";
  } catch (const OpenWriteError&) {
    return "OpenWriteError";
  } catch (const OpenReadError&) {
    return "OpenReadError";
  } catch (const FileNotOpened&) {
    return "FileNotOpened";
  } catch (const FileWriteError&) {
    return "FileWriteError";
  } catch (const FileReadError&) {
    return "FileReadError";
  } catch (const EndOfFile&) {
    return "EndOfFile";
  }
  return "none";
}

// What `action` threw, run in a forked process: "hung" when it took longer than `deadline`
// (the process is then killed), so that a test of an operation that must not block cannot hang.
template <typename Action>
std::string thrownWithin(std::chrono::milliseconds deadline, Action&& action) {
  int result[2];
  if (::pipe(result) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(result[0]);
    const std::string name = thrown(action);
    const bool told = ::write(result[1], name.data(), name.size()) == ssize_t(name.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(result[1]);
  std::string name;
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd ready = {result[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) == 0) {
      ::kill(pid, SIGKILL);
      name = "hung";
      break;
    }
    char bytes[64];
    const ssize_t got = ::read(result[0], bytes, sizeof bytes);
    if (got > 0) {
      name.append(bytes, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(result[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return name;
}

// Reads one pass over the bound file: each whole record of `bytes` at its offset, in order, then
// EndOfFile. Returns what the last read left in its buffer (the bytes of an incomplete tail).
inline Selection expectPass(FileMgr<Selection>& files, const std::string& bytes) {
  files.openRead();
  Selection record;
  for (std::size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    EXPECT_EQ(files.readRecord(&record, kRecord), static_cast<std::int32_t>(at));
    EXPECT_EQ(bytesOf(record), bytes.substr(at, kRecord)) << "record at byte " << at;
  }
  Selection tail;
  EXPECT_EQ(thrown([&] { files.readRecord(&tail, kRecord); }), "EndOfFile");
  return tail;
}

// A fresh folder for each test, removed afterwards.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "records-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(std::string_view name = "videos.dat") const {
    return dir_ + "/" + std::string(name);
  }

  std::string dir_;
};

}  // namespace record_files
