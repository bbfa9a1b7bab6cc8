// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "catalogue/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* notificationOf(const QString&, QObject* object) {
  if (auto* announcer = qobject_cast<Announcer*>(object)) {
    return new QAccessibleWidget(announcer, QAccessible::Notification);
  }
  return nullptr;
}

}  // namespace

// A tool window of its own, never shown: a child of the main window would take a place in it.
Announcer::Announcer(QWidget* window) : QWidget(window, Qt::Tool), window_(window) {}

void Announcer::installRole() {
  QAccessible::installFactory(notificationOf);
}

void Announcer::say(const QString& text) {
  said_ = text;
  if (text.isEmpty() || !window_->isVisible()) return;
  setAccessibleName(text);
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}
