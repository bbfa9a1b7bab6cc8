// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The window tests' program: Qt's offscreen platform unless told otherwise, and settings of the
// run's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "session/announcer.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  // Open Recent's settings in a folder of this run's own: tests run side by side.
  std::string settings = ::testing::TempDir() + "catalogue-settings-XXXXXX";
  if (::mkdtemp(settings.data()) == nullptr) return 2;
  setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setOrganizationName("video-records");
  QApplication::setApplicationName("video-records-catalogue");
  Announcer::installRole();
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(settings);
  return status;
}
