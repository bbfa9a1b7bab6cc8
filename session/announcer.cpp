// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "session/announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {

// Carries texts from say() through a zero timer to speak(), which joins them, stores the result
// and raises an accessibility show event. Qt gets the object's interface from the factory that
// installRole() registers, and its name is read back from the stored utterance. One watch serves
// all Announcers.
std::function<void(const QString&)> announcementWatch;

// What a screen reader finds of an Announcer: a notification named by what it speaks, never
// visible, with no children, under its parent object or the application.
class NotificationAccessible : public QAccessibleObject {
 public:
  explicit NotificationAccessible(Announcer* announcer) : QAccessibleObject(announcer) {}

  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = true;
    return state;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<Announcer*>(object())->utterance() : QString();
  }
  QAccessibleInterface* parent() const override {
    QObject* up = object()->parent();
    return QAccessible::queryAccessibleInterface(up != nullptr ? up : qApp);
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* notificationOf(const QString&, QObject* object) {
  if (auto* announcer = qobject_cast<Announcer*>(object)) {
    return new NotificationAccessible(announcer);
  }
  // Null leaves other objects to Qt's remaining factories.
  return nullptr;
}

}  // namespace

Announcer::Announcer(QObject* parent, std::function<bool()> heard)
    : QObject(parent), heard_(std::move(heard)) {}

void Announcer::say(const QString& text) {
  if (text.isEmpty()) return;
  said_ = text;
  // Only the first text of a batch starts the timer: "Saved" and "3 left" said before it fires
  // become "Saved 3 left".
  if (pending_.isEmpty()) QTimer::singleShot(0, this, &Announcer::speak);
  pending_.append(text);
}

void Announcer::speak() {
  const QString text = pending_.join(QLatin1Char(' '));
  // Emptied even when the texts are then dropped; otherwise they would be spoken later, and say()
  // would start no new timer.
  pending_.clear();
  if (heard_ && !heard_()) return;
  // Set before the event, since a name query during it reads this through text().
  utterance_ = text;
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
  if (announcementWatch) announcementWatch(text);
}

void Announcer::installRole() {
  QAccessible::installFactory(notificationOf);
}

void Announcer::setWatch(std::function<void(const QString&)> watch) {
  announcementWatch = std::move(watch);
}
