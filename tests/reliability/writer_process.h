// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Runs record_writer as a process of its own, with its acknowledgements on a pipe.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

class WriterProcess {
 public:
  // Starts `record_writer file writer first count`; see record_writer.cpp.
  WriterProcess(const std::string& file, int writer, const std::string& first, long count) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    acks_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string writerText = std::to_string(writer);
    const std::string countText = std::to_string(count);
    const char* argv[] = {VR_RECORD_WRITER, file.c_str(),      writerText.c_str(),
                          first.c_str(),    countText.c_str(), nullptr};
    if (::posix_spawn(&pid_, VR_RECORD_WRITER, &actions, nullptr, const_cast<char**>(argv),
                      environ) != 0) {
      std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
  }
  ~WriterProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    ::close(acks_);
  }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  // The next index the writer reported stored; false once it has ended and reported all.
  bool nextAck(std::int32_t& index) {
    char* bytes = reinterpret_cast<char*>(&index);
    std::size_t done = 0;
    while (done < sizeof index) {
      const ssize_t n = ::read(acks_, bytes + done, sizeof index - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  void kill() { ::kill(pid_, SIGKILL); }

  // Waits for the end; the exit code, or 128 + the signal the writer died of.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int acks_ = -1;
};

// Waits `microseconds`: the random moment of a kill, not a wait for a condition.
inline void pauseMicroseconds(long microseconds) {
  timespec delay{microseconds / 1000000, microseconds % 1000000 * 1000};
  while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

// A count for a heavy loop: `fallback`, or the value of the environment variable `name`.
inline long countFromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  const long value = std::strtol(text, nullptr, 10);
  return value > 0 ? value : fallback;
}

// The exit code of process `pid` once it has ended, or 128 + the signal it died of.
inline int exitCodeOf(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The seed of a test's random moments: $VR_STRESS_SEED, or a fresh one; printed and kept in the
// test's record, so that a failing run can be repeated.
inline unsigned stressSeed() {
  const unsigned seed = static_cast<unsigned>(countFromEnvironment(
      "VR_STRESS_SEED", static_cast<long>(std::random_device()() & 0x7FFFFFFF)));
  std::printf("seed %u (VR_STRESS_SEED repeats the run)\n", seed);
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

// How many names there are in `dir` beside `file` and its backup: scratch names a writer killed
// between a link and its rename left (`file`.tmp-XXXXXX, `file`~.tmp-XXXXXX), and nothing else.
inline long scratchNamesBeside(const std::string& dir, const std::string& file) {
  long found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == file || name == file + "~") continue;
    EXPECT_TRUE(name.starts_with(file + ".tmp-") || name.starts_with(file + "~.tmp-")) << name;
    ++found;
  }
  return found;
}

// Whether a scratch name `base`.tmp-XXXXXX in `dir` holds `bytes`.
inline bool oldFileBeside(const std::string& dir, const std::string& base,
                          const std::string& bytes) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(base + ".tmp-") &&
        record_files::readFile(entry.path()) == bytes) {
      return true;
    }
  }
  return false;
}
