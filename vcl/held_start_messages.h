// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Qt's messages while the GUI starts for a command line that is refused already before Qt has
// taken its own options out. Qt ends a start with no platform (no display) by an abort; with this
// object alive the process gives its refusal and exit code instead, if the arguments are still
// wrong once the platform's own options are out. Qt's other messages meanwhile are held back and
// passed on only when the start goes on, so that a refusal reads the same with a display and
// without one. One object at a time; the layer's main makes it.
#include <functional>
#include <optional>

class HeldStartMessages {
 public:
  // refuse runs only if the start fails: it prints the refusal and returns the exit code, or
  // returns nothing when the arguments are right, and Qt's failure takes its course.
  explicit HeldStartMessages(std::function<std::optional<int>()> refuse);
  // Gives Qt's messages handler back and passes on what it held.
  ~HeldStartMessages();
  HeldStartMessages(const HeldStartMessages&) = delete;
  HeldStartMessages& operator=(const HeldStartMessages&) = delete;
};
