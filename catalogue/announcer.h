// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Says a text to a screen reader without moving the focus: the totals after a search, a change
// made. A notification that never shows on the screen; screen readers speak it as it appears.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class Announcer : public QWidget {
  Q_OBJECT

 public:
  explicit Announcer(QWidget* window);

  void say(const QString& text);
  // The last text said, for tests: Qt hands accessibility events only to a platform with a
  // screen reader's bus.
  const QString& lastSaid() const { return said_; }

  // Gives every Announcer the notification role; once per program.
  static void installRole();

 private:
  QWidget* window_;
  QString said_;
};
