// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A window's voice for a screen reader, the same for the three windows' layer and the catalogue:
// says what changes away from the focus (a status-bar message, a count, the totals after a
// search, a change made) without moving the focus.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// An accessible notification that shows nowhere on the screen: screen readers speak a
// notification as it appears. It is an object of Qt's accessibility alone, not a widget, so that
// it takes no place in a window and is spoken as itself. What is said during one pass of the
// event loop is gathered and spoken as one utterance, in the order it was said, so that one action
// is heard as one message and a later part does not cut off an earlier one. While `heard` says
// its window is not up, what is said is dropped. Needs a running QGuiApplication and, once per
// program, installRole().
class Announcer : public QObject {
  Q_OBJECT

 public:
  // `parent` is the accessible parent a screen reader finds it under (and owns it), or none for
  // the application; `heard` whether its window is up, asked as it speaks.
  Announcer(QObject* parent, std::function<bool()> heard);

  void say(const QString& text);
  // The last text given to say(), for tests: Qt hands accessibility events only to a platform
  // with a screen reader's bus.
  const QString& lastSaid() const { return said_; }
  // What it speaks now: the texts of its last utterance.
  const QString& utterance() const { return utterance_; }

  // Gives every Announcer the notification role; once per program, before the first speaks.
  static void installRole();
  // While set, also hands each utterance to `watch` as it is spoken (tests listen there).
  static void setWatch(std::function<void(const QString&)> watch);

 private:
  void speak();

  std::function<bool()> heard_;
  QStringList pending_;
  QString said_;
  QString utterance_;
};
