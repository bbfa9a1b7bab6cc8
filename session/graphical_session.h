// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Whether the windows have somewhere to show, told before Qt's start fails on it: a platform
// that shows on a display (X11 or Wayland, Qt's choice when none is named) cannot start without
// one, and Qt ends such a start by an abort.
#include <string>

// Whether the platform Qt will start needs a display: the one named by `-platform NAME` (or
// `--platform NAME`) in argv, else by QT_QPA_PLATFORM, else Qt's default. True for xcb and the
// Wayland platforms, and for a list of them ("wayland;xcb"); false for offscreen, minimal, vnc,
// eglfs, linuxfb and the like. Reads argv before Qt takes its own options out of it.
bool PlatformNeedsDisplay(int argc, char** argv);

// Whether DISPLAY or WAYLAND_DISPLAY names a display (set and not empty).
bool DisplayNamed();

// The one line for a start with no display to show on, naming DISPLAY and WAYLAND_DISPLAY as
// they are set, after "`program`: ".
std::string NoDisplayText(const std::string& program);
