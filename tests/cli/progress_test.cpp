// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "cli/terminal/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;

struct FakeTime {
  std::chrono::steady_clock::time_point now{};
  std::string shown;
};

TEST(Progress, AppearsAfterASecondUpdatesInPlaceAndIsWipedAtTheEnd) {
  FakeTime time;
  {
    Progress progress(
        "exporting", 200, true, [&] { return time.now; },
        [&](const std::string& text) { time.shown += text; });
    progress.update(50);
    time.now += 999ms;
    progress.update(60);
    EXPECT_EQ(time.shown, "") << "work done within a second shows nothing";
    time.now += 1ms;
    progress.update(100);
    progress.update(101);  // the same percentage is not written again
    progress.update(200);
  }
  EXPECT_EQ(time.shown,
            "\rvideo-records-cli: exporting... 50%\rvideo-records-cli: exporting... 100%\r\033[K");
}

// A note on the work gets a line of its own: the progress line is wiped first and comes back at
// the next update.
TEST(Progress, IsWipedForANoteAndShownAgainAfterIt) {
  FakeTime time;
  {
    Progress progress(
        "importing", 100, true, [&] { return time.now; },
        [&](const std::string& text) { time.shown += text; });
    progress.clear();  // nothing shown yet: nothing to wipe
    time.now += 1s;
    progress.update(40);
    progress.clear();
    time.shown += "a note\n";
    progress.update(40);
  }
  EXPECT_EQ(time.shown,
            "\rvideo-records-cli: importing... 40%\r\033[Ka note\n"
            "\rvideo-records-cli: importing... 40%\r\033[K");
}

TEST(Progress, ShowsNothingWhenStandardErrorIsNoTerminal) {
  FakeTime time;
  {
    Progress progress(
        "exporting", 10, false, [&] { return time.now; },
        [&](const std::string& text) { time.shown += text; });
    time.now += 5s;
    progress.update(5);
  }
  EXPECT_EQ(time.shown, "");
}

}  // namespace
