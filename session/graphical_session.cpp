// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "session/graphical_session.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Qt's own reading: the last `-platform` wins, and a double dash is taken as one.
std::string NamedPlatform(int argc, char** argv) {
  const char* named = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "-platform" || argument == "--platform") named = argv[++i];
  }
  if (named == nullptr) named = std::getenv("QT_QPA_PLATFORM");
  return named != nullptr ? named : "";
}

bool ShowsOnADisplay(std::string_view platform) {
  platform = platform.substr(0, platform.find(':'));  // options follow a colon
  return platform == "xcb" || platform.starts_with("wayland");
}

const char* Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

bool PlatformNeedsDisplay(int argc, char** argv) {
  const std::string platforms = NamedPlatform(argc, argv);
  if (platforms.empty()) return true;  // Qt's default on Linux is xcb
  // A list is tried in turn: any platform without a display in it may start.
  std::string_view rest(platforms);
  for (;;) {
    const auto semicolon = rest.find(';');
    if (!ShowsOnADisplay(rest.substr(0, semicolon))) return false;
    if (semicolon == std::string_view::npos) return true;
    rest.remove_prefix(semicolon + 1);
  }
}

bool DisplayNamed() {
  return Set("DISPLAY") != nullptr || Set("WAYLAND_DISPLAY") != nullptr;
}

std::string NoDisplayText(const std::string& program) {
  const char* x11 = Set("DISPLAY");
  const char* wayland = Set("WAYLAND_DISPLAY");
  std::string text = program + ": needs a graphical session (X11 or Wayland) to show its windows";
  if (x11 == nullptr && wayland == nullptr) {
    text += ", and neither DISPLAY nor WAYLAND_DISPLAY is set";
  } else {
    text += std::string(", and cannot reach the display of DISPLAY=") + (x11 ? x11 : "(not set)") +
            " or WAYLAND_DISPLAY=" + (wayland ? wayland : "(not set)");
  }
  return text + " (video-records-cli works without one)";
}
