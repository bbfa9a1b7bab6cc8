// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The built program run as a user runs it, with its exit status, standard output and error.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct CliRun {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out, err;
  long peakKilobytes = 0;  // its peak resident memory
};

// The program started and not yet waited for.
struct CliChild {
  pid_t pid = -1;
  int out = -1, err = -1;  // the reading ends of its standard output and error
};

// Starts the program with `args`, standard input closed and the signals it stops on at their
// default actions, as in a terminal; `beforeExec` runs in the child.
inline CliChild startCli(const std::vector<std::string>& args,
                         const std::function<void()>& beforeExec = {}) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) ::signal(signal, SIG_DFL);
    if (beforeExec) beforeExec();
    std::vector<char*> argv{const_cast<char*>(VR_CLI)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(VR_CLI, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  return {pid, out[0], err[0]};
}

// Collects what the program writes until it closes both outputs, then its exit status. Killed
// after a deadline, so that a run that hangs fails instead of hanging the test.
inline CliRun finishCli(const CliChild& child) {
  const pid_t pid = child.pid;
  CliRun run;
  if (pid <= 0) {  // never kill(-1, ...)
    ADD_FAILURE() << "the program was not started";
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pollfd fds[] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
  std::string* texts[] = {&run.out, &run.err};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (::poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (open > 0) {
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << "the run did not end within its deadline";
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  run.peakKilobytes = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

inline CliRun runCli(const std::vector<std::string>& args,
                     const std::function<void()>& beforeExec = {}) {
  return finishCli(startCli(args, beforeExec));
}

// The size of the file with no name that process `pid` holds open in `folder` (the scratch file
// an import stages its records in, or the new file a change writes), or -1 while it holds none.
inline off_t unnamedFileSize(pid_t pid, const std::string& folder) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    struct stat status;
    if (target.starts_with(folder + "/#") && target.ends_with(" (deleted)") &&
        ::stat(fd.path().c_str(), &status) == 0) {
      return status.st_size;
    }
  }
  return -1;
}
