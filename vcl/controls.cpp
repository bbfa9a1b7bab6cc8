// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "vcl/controls.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <utility>

#include "vcl/form_widget.h"
#include "vcl/qtext.h"
#include "vcl/status_bar_label.h"

using vcl::FromQString;
using vcl::ToQString;

namespace {

// The light theme the design's fixed text colours were chosen on: Qt's own light palette, a
// window's face and an edit's white.
const QColor kLightFace(0xEF, 0xEF, 0xEF);
const QColor kLightBase(0xFF, 0xFF, 0xFF);

// A control with the platform's text colour follows its window's palette, whatever the theme. A
// fixed text colour brings the light background it was designed on with it, so that a dark theme
// cannot put blue or red text on a dark box.
QPalette TextColourPalette(TColor color) {
  QPalette palette;  // no role of its own: everything comes from the window
  if (color == clWindowText) return palette;
  const QColor colour(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                      static_cast<int>(color & 0xFF));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(role, colour);
  palette.setColor(QPalette::Window, kLightFace);
  palette.setColor(QPalette::Button, kLightFace);
  palette.setColor(QPalette::Base, kLightBase);
  return palette;
}

// Whether a press from outside may reach the button: only while it is on screen and no modal
// window blocks its own. Qt filters the input events of hidden and blocked windows, but not an
// accessibility action, which clicks the button directly.
bool TakesPresses(const QWidget* button) {
  const QWidget* modal = QApplication::activeModalWidget();
  return button->isVisible() && (modal == nullptr || modal == button->window());
}

// An edit box that never takes a letter typed with Alt or Ctrl held down: such a chord is an
// accelerator, and one that no button of this window answers is dropped rather than typed. Its
// editing commands (Ctrl+C, Alt+Left, ...) still work. It also lays its text out in a new font
// only once it is polished, just before it first shows: the layout loads the font, which the
// windows made hidden at start-up need not do yet.
class EditWidget : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange && !testAttribute(Qt::WA_WState_Polished)) {
      fontPending_ = true;
      return;
    }
    QLineEdit::changeEvent(event);
  }
  bool event(QEvent* event) override {
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::Polish && fontPending_) {
      fontPending_ = false;
      QEvent fontChange(QEvent::FontChange);
      QLineEdit::changeEvent(&fontChange);
    }
    return handled;
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == 0 ||
        event->text().isEmpty()) {
      QLineEdit::keyPressEvent(event);
      return;
    }
    QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                      event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                      event->isAutoRepeat(), event->count());
    QLineEdit::keyPressEvent(&command);
    event->setAccepted(command.isAccepted());
  }

 private:
  bool fontPending_ = false;
};

}  // namespace

TControl::TControl(TComponent* Owner, QWidget* widget) : TComponent(Owner), widget_(widget) {}

TControl::~TControl() {
  // The owned controls' widgets are children of this one: their controls go first, so that each
  // widget is deleted once, by its own control.
  DestroyComponents();
  delete widget_;
}

QWidget* TControl::ParentWidget(TComponent* Owner) {
  auto* control = dynamic_cast<TControl*>(Owner);
  return control != nullptr ? control->widget() : nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
  Fit();
}

void TControl::SetFocus() {
  widget_->setFocus(Qt::OtherFocusReason);
}

AnsiString TControl::GetName() const {
  return FromQString(widget_->objectName());
}
void TControl::SetName(AnsiString name) {
  widget_->setObjectName(ToQString(name));
}

AnsiString TControl::GetAccessibleName() const {
  return FromQString(widget_->accessibleName());
}
void TControl::SetAccessibleName(AnsiString name) {
  widget_->setAccessibleName(ToQString(name));
}

bool TControl::GetVisible() const {
  return widget_->isWindow() ? widget_->isVisible() : widget_->isVisibleTo(widget_->parentWidget());
}
void TControl::SetVisible(bool visible) {
  widget_->setVisible(visible);
}

void TControl::SetFont(TFont font) {
  QFont qfont(ToQString(font.Name));
  qfont.setPixelSize(font.Height);
  qfont.setBold((font.Style & fsBold) != 0);
  qfont.setItalic((font.Style & fsItalic) != 0);
  widget_->setFont(qfont);
  widget_->setPalette(TextColourPalette(font.Color));
  // A label draws on its window's face unless it fills its own.
  if (!widget_->isWindow()) widget_->setAutoFillBackground(font.Color != clWindowText);
  font_ = std::move(font);
  Fit();
}

// --- TButton

namespace {

std::function<void(TObject*)> unhandledException;

}  // namespace

void SetUnhandledExceptionHook(std::function<void(TObject*)> hook) {
  unhandledException = std::move(hook);
}

TButton::TButton(TComponent* Owner) : TControl(Owner, new QPushButton(ParentWidget(Owner))) {
  auto* button = static_cast<QPushButton*>(widget());
  button->setAutoDefault(false);
  button->setDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [this, button] {
    if (TakesPresses(button)) Click();
  });
}

void TButton::Click() {
  // Nothing may unwind through Qt's event loop, so the handler's edge is here.
  try {
    OnClick(this);
  } catch (...) {
    if (unhandledException) unhandledException(this);
  }
}

void TButton::SetDefault(bool on) {
  default_ = on;
  static_cast<QPushButton*>(widget())->setDefault(on);
}

AnsiString TButton::GetCaption() const {
  return FromQString(static_cast<QPushButton*>(widget())->text());
}
void TButton::SetCaption(AnsiString caption) {
  static_cast<QPushButton*>(widget())->setText(ToQString(caption));
}

// --- TEdit

TEdit::TEdit(TComponent* Owner) : TControl(Owner, new EditWidget(ParentWidget(Owner))) {
  static_cast<QLineEdit*>(widget())->setMaxLength(std::numeric_limits<int>::max());
}

AnsiString TEdit::GetText() const {
  return FromQString(static_cast<QLineEdit*>(widget())->text());
}
void TEdit::SetText(AnsiString text) {
  auto* edit = static_cast<QLineEdit*>(widget());
  edit->setText(ToQString(text));
  // A text set by the program is read from its start, also when it is wider than the box.
  edit->setCursorPosition(0);
}

// --- TLabel

namespace vcl {

// A label that says when it is polished, which Qt does just before it first shows.
class LabelWidget : public QLabel {
 public:
  LabelWidget(QWidget* parent, TLabel* label) : QLabel(parent), label_(label) {}

 protected:
  bool event(QEvent* event) override {
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish) label_->Fit();
    return handled;
  }

 private:
  TLabel* label_;
};

}  // namespace vcl

TLabel::TLabel(TComponent* Owner)
    : TControl(Owner, new vcl::LabelWidget(ParentWidget(Owner), this)) {
  auto* label = static_cast<QLabel*>(widget());
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
}

AnsiString TLabel::GetCaption() const {
  return FromQString(static_cast<QLabel*>(widget())->text());
}
void TLabel::SetCaption(AnsiString caption) {
  static_cast<QLabel*>(widget())->setText(ToQString(caption));
  if (focusControl_ != nullptr) SetFocusControl(focusControl_);
  Fit();
}

void TLabel::SetAutoSize(bool on) {
  autoSize_ = on;
  Fit();
}

void TLabel::Fit() {
  if (!autoSize_) return;
  QWidget* label = widget();
  // Measuring the caption loads its font. A label not yet polished is measured when it is, just
  // before it first shows, so that the windows made hidden at start-up load no fonts.
  if (!label->testAttribute(Qt::WA_WState_Polished)) return;
  const QSize needed = label->sizeHint();
  label->resize(std::max(label->width(), needed.width()),
                std::max(label->height(), needed.height()));
}

void TLabel::SetFocusControl(TControl* control) {
  auto* label = static_cast<QLabel*>(widget());
  focusControl_ = control;
  label->setBuddy(control != nullptr ? control->widget() : nullptr);
  if (control != nullptr) {
    QString name = label->text();
    name.remove(QLatin1Char('&'));
    control->widget()->setAccessibleName(name.trimmed());
  }
}

// --- TStatusBar

void vcl::StatusBarLabel::Show(const QString& text) {
  if (text == this->text()) return;
  setText(text);
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

TStatusBar::TStatusBar(TComponent* Owner)
    : TControl(Owner, new vcl::StatusBarLabel(ParentWidget(Owner))) {
  auto* bar = static_cast<QLabel*>(widget());
  bar->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  bar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  bar->setIndent(2);
  bar->setTextFormat(Qt::PlainText);
}

void TStatusBar::Dock(int clientWidth, int clientHeight) {
  const int height = widget()->height();
  widget()->setGeometry(0, clientHeight - height, clientWidth, height);
}

void TStatusBar::SetSimpleText(AnsiString text) {
  simpleText_ = std::move(text);
  Refresh();
}

void TStatusBar::SetSimplePanel(bool on) {
  simplePanel_ = on;
  Refresh();
}

void TStatusBar::Refresh() {
  static_cast<vcl::StatusBarLabel*>(widget())->Show(simplePanel_ ? ToQString(simpleText_)
                                                                 : QString());
}

void TStatusBar::Announce() {
  vcl::Announce(widget(), static_cast<QLabel*>(widget())->text());
}
