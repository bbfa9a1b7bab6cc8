// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The program's start-up against two Qt Widgets programs of our own, on the X display in
// $DISPLAY, in one run:
//   plain window    the main window's controls built directly in Qt Widgets, same fonts and texts
//   minimal window  one empty window, which never starts Qt's font machinery
// measuring
//   time from starting the process until its window is mapped   at most 1.15 times the plain one's
//   peak resident memory of a run (start, first paint, close)   at most 5 MiB above the plain one's
// The ratio against the minimal window is shown as well, with no bound. Each program starts
// --runs times (10), the three taking turns, after one unmeasured start each to warm the caches.
// A run ends with the close request a window manager sends to the window, and must end with exit
// code 0. Prints a table and the figures, and exits 1 when a bound is missed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(30);

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "startup_bench: %s\n", why.c_str());
  std::exit(2);
}

struct Sample {
  double startMs;
  double peakMiB;
  double cpuMs;  // user and system time of the whole run: less swayed by a busy machine
};

double Ms(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// The connection that watches windows appear and sends them the close request.
class Display {
 public:
  Display() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) fail("cannot open the display in $DISPLAY");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Every window made at the top level is announced; a window manager's frame included.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = atom("WM_PROTOCOLS");
    deleteWindow_ = atom("WM_DELETE_WINDOW");
    pidAtom_ = atom("_NET_WM_PID");
  }
  ~Display() { xcb_disconnect(connection_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Waits for a window of process `pid` to be mapped and returns it, or 0 at the deadline.
  xcb_window_t awaitMapped(pid_t pid, Clock::time_point deadline) {
    for (;;) {
      while (auto* event = xcb_poll_for_event(connection_)) {
        const xcb_window_t mapped = candidate(event);
        std::free(event);
        if (mapped != 0 && pidOf(mapped) == pid) return mapped;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return 0;
      pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
      ::poll(&readable, 1, static_cast<int>(left));
      if (xcb_connection_has_error(connection_)) fail("lost the display");
    }
  }

  // What a window manager sends when the user closes the window.
  void requestClose(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = deleteWindow_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
  }

 private:
  xcb_atom_t atom(const char* name) {
    const auto cookie = xcb_intern_atom(connection_, 0, std::strlen(name), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
    if (!reply) fail(std::string("no atom ") + name);
    return reply->atom;
  }

  // The window an event shows mapped, if any. Under a window manager a program's window is
  // mapped inside the manager's frame, out of the root's sight, so each new top-level window is
  // watched on its own as well.
  xcb_window_t candidate(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
      case XCB_CREATE_NOTIFY: {
        const auto window = reinterpret_cast<const xcb_create_notify_event_t*>(event)->window;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        // Mapped before the watch took hold: it counts now.
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, window), nullptr),
            &std::free);
        return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED ? window : 0;
      }
      default:
        return 0;
    }
  }

  pid_t pidOf(xcb_window_t window) {
    const auto cookie = xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) {
      return 0;
    }
    std::uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
    return static_cast<pid_t>(pid);
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0;
  xcb_atom_t deleteWindow_ = 0;
  xcb_atom_t pidAtom_ = 0;
};

// The environment of the benchmark, on the X display whatever the platform it names.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0) variables.emplace_back(*variable);
  }
  variables.emplace_back("QT_QPA_PLATFORM=xcb");
  return variables;
}

// Starts the program, waits for its window, closes it and waits for the process to end.
Sample runOnce(Display& display, const std::string& program, const std::string& log) {
  std::vector<std::string> variables = childEnvironment();
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};

  // Its output goes to a log, shown only when the run fails.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  pid_t pid = 0;
  const auto started = Clock::now();
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) fail("cannot start " + program + ": " + std::strerror(spawned));

  const xcb_window_t window = display.awaitMapped(pid, started + kPatience);
  const auto mapped = Clock::now();
  if (window != 0) display.requestClose(window);

  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ended{exited, POLLIN, 0};
  if (exited < 0 || ::poll(&ended, 1, window != 0 ? 30000 : 0) != 1) ::kill(pid, SIGKILL);
  if (exited >= 0) ::close(exited);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);

  if (window == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s; its output:\n", program.c_str(),
                 window == 0 ? "showed no window" : "did not end with exit code 0 when closed");
    if (FILE* output = std::fopen(log.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, output) != nullptr) std::fputs(line, stderr);
      std::fclose(output);
    }
    std::exit(2);
  }
  return Sample{std::chrono::duration<double, std::milli>(mapped - started).count(),
                static_cast<double>(usage.ru_maxrss) / 1024.0,  // ru_maxrss is in KiB
                Ms(usage.ru_utime) + Ms(usage.ru_stime)};
}

struct Summary {
  double meanMs = 0;
  double minMs = 0;
  double meanPeakMiB = 0;
  double meanCpuMs = 0;
};

Summary summarise(const std::vector<Sample>& samples) {
  Summary summary;
  summary.minMs = samples.front().startMs;
  for (const Sample& sample : samples) {
    summary.meanMs += sample.startMs / static_cast<double>(samples.size());
    summary.minMs = std::min(summary.minMs, sample.startMs);
    summary.meanPeakMiB += sample.peakMiB / static_cast<double>(samples.size());
    summary.meanCpuMs += sample.cpuMs / static_cast<double>(samples.size());
  }
  return summary;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  // Another build of the program may stand in for this one's, to compare a change.
  std::string program = VR_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (i + 1 == argc && argv[i][0] != '-') {
      program = argv[i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [PROGRAM]   (on the X display in $DISPLAY)\n",
                   argv[0]);
      return 2;
    }
  }
  if (runs < 1) fail("--runs needs a positive number");

  struct Measured {
    const char* name;
    std::string path;
    std::vector<Sample> samples;
  };
  Measured measured[] = {{"minimal window", VR_MINIMAL_WINDOW, {}},
                         {"plain window", VR_PLAIN_WINDOW, {}},
                         {"video-records", program, {}}};
  char pattern[] = "/tmp/startup_bench-XXXXXX";
  const int logFd = ::mkstemp(pattern);
  if (logFd < 0) fail("cannot make a log file");
  ::close(logFd);
  const std::string log = pattern;

  Display display;
  for (Measured& one : measured) runOnce(display, one.path, log);
  for (int i = 0; i < runs; ++i) {
    for (Measured& one : measured) one.samples.push_back(runOnce(display, one.path, log));
  }
  ::unlink(log.c_str());

  std::printf("%-16s %5s %16s %14s %18s %14s\n", "program", "runs", "start-up, mean", "fastest",
              "peak memory, mean", "CPU, mean");
  Summary summaries[3];
  for (int i = 0; i < 3; ++i) {
    summaries[i] = summarise(measured[i].samples);
    std::printf("%-16s %5d %13.1f ms %11.1f ms %14.1f MiB %11.1f ms\n", measured[i].name, runs,
                summaries[i].meanMs, summaries[i].minMs, summaries[i].meanPeakMiB,
                summaries[i].meanCpuMs);
  }
  const Summary& minimal = summaries[0];
  const Summary& plain = summaries[1];
  const Summary& ours = summaries[2];

  const double ratio = ours.meanMs / plain.meanMs;
  const double extra = ours.meanPeakMiB - plain.meanPeakMiB;
  const bool fast = ratio <= 1.15;
  const bool small = extra <= 5.0;
  std::printf("start-up: %.2f times the plain window's (at most 1.15): %s\n", ratio,
              fast ? "within" : "OUTSIDE");
  std::printf("peak memory: %+.1f MiB against the plain window's (at most +5): %s\n", extra,
              small ? "within" : "OUTSIDE");
  std::printf("against the minimal window: start-up %.2f times, peak memory %+.1f MiB\n",
              ours.meanMs / minimal.meanMs, ours.meanPeakMiB - minimal.meanPeakMiB);
  return fast && small ? 0 : 1;
}
