// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "tests/support/gui_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <memory>
#include <utility>

#include "session/announcer.h"

namespace vrtest {

bool ShowActive(TForm* form) {
  form->Show();
  QApplication::setActiveWindow(form->widget());
  return QTest::qWaitForWindowActive(form->widget());
}

void Click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton);
}

void Type(QWidget* widget, const QString& text) {
  widget->setFocus(Qt::OtherFocusReason);
  for (QChar ch : text) {
    // QTest maps only ASCII to keys; other characters arrive as a key event with their text.
    if (ch.unicode() < 0x80)
      QTest::keyClick(widget, ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = widget->window()->focusWidget();
  QTest::keyClick(target != nullptr ? target : widget, key, modifiers);
}

QString Shown(TStatusBar* bar) {
  auto* label = qobject_cast<QLabel*>(bar->widget());
  return label != nullptr && label->isVisible() ? label->text() : QString();
}

bool ClickThenInModal(QWidget* button, const std::function<void(QWidget* modal)>& then) {
  QWidget* const before = QApplication::activeModalWidget();
  bool ran = false;
  bool stuck = false;
  QDeadlineTimer deadline(10000);
  // Polls for the modal window rather than sleeping a fixed time: the click below does not
  // return until the modal showing ends.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!ran && modal != nullptr && modal != before && modal->isVisible()) {
      ran = true;
      then(modal);
    } else if (deadline.hasExpired()) {
      poll.stop();
      stuck = true;
      if (modal != nullptr && modal != before) modal->close();
    }
    if (ran && (QApplication::activeModalWidget() == before)) poll.stop();
  });
  poll.start();
  Click(button);
  poll.stop();
  EXPECT_TRUE(ran) << "no modal window came up";
  EXPECT_FALSE(stuck) << "the modal window was not closed";
  return ran;
}

ShownExceptions::ShownExceptions() {
  Application->SetExceptionDisplay(
      [this](const AnsiString& message) { messages_ << QString::fromStdString(message.str()); });
}

ShownExceptions::~ShownExceptions() {
  Application->SetExceptionDisplay({});
}

HeardAnnouncements::HeardAnnouncements() {
  Announcer::setWatch([this](const QString& text) { heard_ << text; });
}

HeardAnnouncements::~HeardAnnouncements() {
  Announcer::setWatch({});
}

QStringList HeardAnnouncements::Take(int waitMs) {
  (void)QTest::qWaitFor([this] { return !heard_.isEmpty(); }, waitMs);
  // Whatever else the same pass of the loop says comes with it.
  QCoreApplication::processEvents();
  return std::exchange(heard_, {});
}

}  // namespace vrtest
