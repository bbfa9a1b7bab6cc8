// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#include "vcl/form_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>
#include <utility>

namespace vcl {

FormWidget::FormWidget() : QWidget(nullptr, Qt::Window) {}

// A dialog of owner's window is kept above it by a window manager or a Wayland compositor
// (WM_TRANSIENT_FOR, xdg_toplevel.set_parent); both read it when the window is mapped. The frame
// keeps its title, system menu, size boxes and close box.
void FormWidget::BecomeDialogOf(QWidget* owner) {
  if (windowType() != Qt::Dialog)
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  if (windowHandle() == nullptr) create();
  windowHandle()->setTransientParent(owner != nullptr && owner != this ? owner->windowHandle()
                                                                       : nullptr);
}

void FormWidget::closeEvent(QCloseEvent* event) {
  event->accept();
  if (events_.closing) events_.closing();
}
void FormWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous() && events_.hidden) events_.hidden();
}
void FormWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focusWidget() == nullptr && events_.shownUnfocused) events_.shownUnfocused();
}
void FormWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (events_.resized) events_.resized(width(), height());
}

// An edit box and a button that is not the default leave these keys to their window, as Qt's
// dialogs have them; a chord with Ctrl, Alt or Shift is not one of them.
void FormWidget::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const int key = event->key();
  const bool confirm = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (plain && (confirm || key == Qt::Key_Escape) && events_.dialogKey &&
      events_.dialogKey(!confirm)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Announce(QWidget* widget, const QString& text) {
  if (auto* window = dynamic_cast<FormWidget*>(widget->window())) window->announcer()->say(text);
}

}  // namespace vcl
