// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The main of every test that uses windows: the application runtime on Qt's offscreen platform
// (unless a platform is chosen already), then the tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "vcl/forms.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  TApplicationRuntime runtime(argc, argv);
  return RUN_ALL_TESTS();
}
