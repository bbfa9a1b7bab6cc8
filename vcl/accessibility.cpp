#include "vcl/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QTimer>
#include <utility>

#include "vcl/form_widget.h"
#include "vcl/forms.h"

namespace vcl {
namespace {

bool IsMainForm(const TForm* form) {
  return Application != nullptr && Application->MainForm() == form;
}

// The forms other than the main one that are up, in the order Qt keeps its windows.
QList<QWidget*> OpenDialogs() {
  QList<QWidget*> dialogs;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* form = dynamic_cast<FormWidget*>(window);
    if (form != nullptr && !IsMainForm(form->form()) && form->isVisible()) dialogs.append(form);
  }
  return dialogs;
}

// The main form is a frame; every other form is a dialog that belongs to it, as its child in the
// tree a screen reader walks, listed after the frame's own controls while it is up. A screen
// reader finds a window's title and status bar from the frame the focus is in (Orca does), so a
// dialog is heard by its own title after the frame's and by its own status bar, found first.
// The role is asked for each time, not fixed when the interface is made: a screen reader may look
// at the first window while it is being built, before it is known to be the main form. The form
// is kept from the start, as a screen reader may still ask while the window is being destroyed.
class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(FormWidget* window) : QAccessibleWidget(window), form_(window->form()) {}

  QAccessible::Role role() const override {
    // Qt names a frame "Window"; AT-SPI gives it the frame role.
    return IsMainForm(form_) ? QAccessible::Window : QAccessible::Dialog;
  }

  QAccessibleInterface* parent() const override {
    if (!IsMainForm(form_) && Application != nullptr && Application->MainForm() != nullptr)
      return QAccessible::queryAccessibleInterface(Application->MainForm()->widget());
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
  QList<QWidget*> Dialogs() const { return IsMainForm(form_) ? OpenDialogs() : QList<QWidget*>(); }

  const TForm* form_;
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

std::function<void(const QString&)> announcementWatch;

QAccessibleInterface* LayerInterface(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<FormWidget*>(object)) return new FormAccessible(window);
  if (auto* bar = dynamic_cast<StatusBarLabel*>(object)) return new StatusBarAccessible(bar);
  if (auto* voice = dynamic_cast<Announcer*>(object))
    return new QAccessibleWidget(voice, QAccessible::Notification);
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
  QAccessible::installFactory(LayerInterface);
}

void StatusBarLabel::Show(const QString& text) {
  if (text == this->text()) return;
  setText(text);
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

Announcer::Announcer(const QWidget* window) : QWidget(nullptr, Qt::Tool), window_(window) {}

void Announcer::Say(const QString& text) {
  if (text.isEmpty()) return;
  if (pending_.isEmpty()) QTimer::singleShot(0, this, &Announcer::Speak);
  pending_.append(text);
}

void Announcer::Speak() {
  const QString text = pending_.join(QLatin1Char(' '));
  pending_.clear();
  if (!window_->isVisible()) return;
  setAccessibleName(text);
  // Screen readers speak a notification when it is shown; the widget itself never shows.
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
  if (announcementWatch) announcementWatch(text);
}

void SetAnnouncementWatch(std::function<void(const QString&)> watch) {
  announcementWatch = std::move(watch);
}

void Announce(QWidget* widget, const QString& text) {
  if (auto* window = dynamic_cast<FormWidget*>(widget->window())) window->announcer()->Say(text);
}

}  // namespace vcl
