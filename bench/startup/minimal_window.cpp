// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The start-up baseline: a Qt Widgets program that shows one empty window, the size of the
// program's main window, and ends when it is closed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Minimal window");
  window.resize(359, 151);
  window.show();
  return QApplication::exec();
}
