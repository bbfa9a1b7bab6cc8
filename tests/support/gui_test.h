// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Driving the real windows as a user would, on Qt's offscreen platform: find a control by name,
// click it, type into it, read what a status bar shows, answer a modal window, and watch what the
// default exception display shows. The test main (gtest_main.cpp) makes the application.

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <ostream>

#include "vcl/vcl.h"

// A failed assertion shows Qt's strings as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  for (const QString& text : texts) {
    PrintTo(text, out);
    *out << (&text == &texts.back() ? "" : ", ");
  }
  *out << '}';
}
QT_END_NAMESPACE

namespace vrtest {

// The control named name inside form (its objectName), or nullptr.
template <class W = QWidget>
W* Find(TForm* form, const char* name) {
  return form->widget()->findChild<W*>(QString::fromLatin1(name));
}

// Shows the form and waits until it is the active window, so that keys reach it.
bool ShowActive(TForm* form);

// A left click in the middle of the widget.
void Click(QWidget* widget);
// Focuses the widget and types text into it, key by key.
void Type(QWidget* widget, const QString& text);
// One key, with modifiers, to the widget that has the focus in widget's window.
void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// What a status bar shows: its text, or "" when it is blank or hidden.
QString Shown(TStatusBar* bar);

// Clicks button, which opens a modal window, and once that window is the active modal window
// runs then(window) there. then must end the showing (close it) for the click to return; if it
// does not, or no modal window comes, the test fails and the modal window is closed after a
// timeout. Returns whether then ran.
bool ClickThenInModal(QWidget* button, const std::function<void(QWidget* modal)>& then);

// While it lives, ShowException records its messages instead of showing a message box.
class ShownExceptions {
 public:
  ShownExceptions();
  ~ShownExceptions();
  ShownExceptions(const ShownExceptions&) = delete;
  ShownExceptions& operator=(const ShownExceptions&) = delete;

  const QStringList& Messages() const { return messages_; }

 private:
  QStringList messages_;
};

// While it lives, what the windows announce to a screen reader is heard here too, one entry per
// utterance.
class HeardAnnouncements {
 public:
  HeardAnnouncements();
  ~HeardAnnouncements();
  HeardAnnouncements(const HeardAnnouncements&) = delete;
  HeardAnnouncements& operator=(const HeardAnnouncements&) = delete;

  // Lets the event loop run until an utterance comes (announcements are spoken once the action
  // that made them is over), for at most waitMs; then what was heard so far, and forgets it.
  QStringList Take(int waitMs = 2000);

 private:
  QStringList heard_;
};

}  // namespace vrtest
