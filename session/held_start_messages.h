// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Qt's messages while the GUI starts. Qt ends a start with no platform (no display) by an abort;
// with this object alive the process gives its own words and exit code instead, as `refuse`
// decides: a refusal of arguments still wrong once the platform's own options are out, or the
// want of a display. Qt's other messages meanwhile are held back and passed on only when the
// start goes on or `refuse` leaves the failure to Qt, so that a refusal reads the same with a
// display and without one. One object at a time; StartBeforeApplication (program_start.h) makes it.
#include <functional>
#include <optional>

class HeldStartMessages {
 public:
  // refuse runs only if the start fails: it prints its words and returns the exit code, or
  // returns nothing, and Qt's failure takes its course.
  explicit HeldStartMessages(std::function<std::optional<int>()> refuse);
  // Gives Qt's messages handler back and passes on what it held.
  ~HeldStartMessages();
  HeldStartMessages(const HeldStartMessages&) = delete;
  HeldStartMessages& operator=(const HeldStartMessages&) = delete;
};
