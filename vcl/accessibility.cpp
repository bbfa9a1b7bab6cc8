// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "vcl/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <functional>

#include "vcl/form_widget.h"
#include "vcl/status_bar_label.h"

namespace vcl {
namespace {

QWidget* MainFormWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* form = dynamic_cast<FormWidget*>(window);
    if (form != nullptr && form->IsMainForm()) return form;
  }
  return nullptr;
}

// The forms other than the main one that are up, in the order Qt keeps its windows.
QList<QWidget*> OpenDialogs() {
  QList<QWidget*> dialogs;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* form = dynamic_cast<FormWidget*>(window);
    if (form != nullptr && !form->IsMainForm() && form->isVisible()) dialogs.append(form);
  }
  return dialogs;
}

// The main form is a frame; every other form is a dialog that belongs to it, as its child in the
// tree a screen reader walks, listed after the frame's own controls while it is up. A screen
// reader finds a window's title and status bar from the frame the focus is in (Orca does), so a
// dialog is heard by its own title after the frame's and by its own status bar, found first.
// The role is asked for each time, not fixed when the interface is made: a screen reader may look
// at the first window while it is being built, before it is known to be the main form. The
// question is kept from the start, as a screen reader may still ask while the window is being
// destroyed.
class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(FormWidget* window)
      : QAccessibleWidget(window), isMainForm_(window->MainFormTest()) {}

  QAccessible::Role role() const override {
    // Qt names a frame "Window"; AT-SPI gives it the frame role.
    return IsMainForm() ? QAccessible::Window : QAccessible::Dialog;
  }

  QAccessibleInterface* parent() const override {
    QWidget* main = IsMainForm() ? nullptr : MainFormWindow();
    if (main != nullptr) return QAccessible::queryAccessibleInterface(main);
    return QAccessible::queryAccessibleInterface(qApp);
  }

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(Dialogs().size());
  }

  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    const QList<QWidget*> dialogs = Dialogs();
    if (index - own >= dialogs.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(dialogs[index - own]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const int dialog = static_cast<int>(Dialogs().indexOf(child->object()));
    return dialog >= 0 ? QAccessibleWidget::childCount() + dialog
                       : QAccessibleWidget::indexOfChild(child);
  }

 private:
  bool IsMainForm() const { return isMainForm_ && isMainForm_(); }
  QList<QWidget*> Dialogs() const { return IsMainForm() ? OpenDialogs() : QList<QWidget*>(); }

  const std::function<bool()> isMainForm_;
};

class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(StatusBarLabel* bar)
      : QAccessibleWidget(bar, QAccessible::StatusBar) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* LayerInterface(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<FormWidget*>(object)) return new FormAccessible(window);
  if (auto* bar = dynamic_cast<StatusBarLabel*>(object)) return new StatusBarAccessible(bar);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  QAccessible::installFactory(LayerInterface);
  Announcer::installRole();
}

}  // namespace vcl
