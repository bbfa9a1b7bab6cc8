#include "vcl/controls.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "vcl/accessibility.h"
#include "vcl/forms.h"
#include "vcl/qtext.h"

using vcl::FromQString;
using vcl::ToQString;

TControl::TControl(TComponent* Owner, QWidget* widget) : TComponent(Owner), widget_(widget) {}

TControl::~TControl() {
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
  QPalette palette = widget_->palette();
  if (font.Color != clWindowText) {
    const QColor colour(static_cast<int>((font.Color >> 16) & 0xFF),
                        static_cast<int>((font.Color >> 8) & 0xFF),
                        static_cast<int>(font.Color & 0xFF));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(role, colour);
  }
  widget_->setPalette(palette);
  font_ = std::move(font);
  Fit();
}

// --- TButton

TButton::TButton(TComponent* Owner) : TControl(Owner, new QPushButton(ParentWidget(Owner))) {
  auto* button = static_cast<QPushButton*>(widget());
  button->setAutoDefault(false);
  button->setDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
}

void TButton::Click() {
  // Nothing may unwind through Qt's event loop, so the handler's edge is here.
  try {
    OnClick(this);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(this);
  }
}

AnsiString TButton::GetCaption() const {
  return FromQString(static_cast<QPushButton*>(widget())->text());
}
void TButton::SetCaption(AnsiString caption) {
  static_cast<QPushButton*>(widget())->setText(ToQString(caption));
}

// --- TEdit

TEdit::TEdit(TComponent* Owner) : TControl(Owner, new QLineEdit(ParentWidget(Owner))) {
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

TLabel::TLabel(TComponent* Owner) : TControl(Owner, new QLabel(ParentWidget(Owner))) {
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
