// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The controls a window is built from: buttons, labels, edits and a status bar, each a thin
// wrapper that owns one Qt widget. Qt itself stays inside the layer's sources; code outside gets
// at a control's widget only through widget() (tests do, to drive it as a user would).

#include <cstdint>

#include "vcl/classes.h"
#include "vcl/sysutils.h"

class QWidget;
namespace vcl {
class LabelWidget;
}

// An RGB colour as 0xRRGGBB, or clWindowText for the platform's usual text colour.
using TColor = std::uint32_t;
inline constexpr TColor clWindowText = 0xFF000000u;
inline constexpr TColor clBlack = 0x000000u;
inline constexpr TColor clRed = 0xFF0000u;
inline constexpr TColor clLime = 0x00FF00u;
inline constexpr TColor clBlue = 0x0000FFu;
inline constexpr TColor clAqua = 0x00FFFFu;

using TFontStyles = unsigned;
inline constexpr TFontStyles fsBold = 1u;
inline constexpr TFontStyles fsItalic = 2u;

// A font as a layout table gives it: family, character height in pixels at 96 dpi, style and
// colour. A family the system lacks is replaced by fontconfig's usual substitute. A control with a
// colour of its own keeps the light background that colour was chosen on, whatever the desktop's
// theme; with clWindowText it takes its window's colours again.
struct TFont {
  AnsiString Name = "MS Sans Serif";
  int Height = 11;
  TFontStyles Style = 0;
  TColor Color = clWindowText;
};

class TControl : public TComponent {
 public:
  ~TControl() override;

  // Position and size in pixels within the owner's client area.
  void SetBounds(int left, int top, int width, int height);
  // Gives the control the keyboard focus (a screen reader then names it).
  void SetFocus();
  QWidget* widget() const { return widget_; }

 private:
  AnsiString GetName() const;
  void SetName(AnsiString name);
  bool GetVisible() const;
  void SetVisible(bool visible);
  TFont GetFont() const { return font_; }
  void SetFont(TFont font);
  int GetTabOrder() const { return tabOrder_; }
  void SetTabOrder(int order) { tabOrder_ = order; }
  AnsiString GetAccessibleName() const;
  void SetAccessibleName(AnsiString name);

 public:
  // The control's name in its window; also the widget's objectName.
  Property<TControl, AnsiString, &TControl::GetName, &TControl::SetName> Name{this};
  // The control's own visibility: a control of a hidden window can still be Visible.
  Property<TControl, bool, &TControl::GetVisible, &TControl::SetVisible> Visible{this};
  Property<TControl, TFont, &TControl::GetFont, &TControl::SetFont> Font{this};
  // Controls with a TabOrder of 0 or more take the focus in that order; the window applies it
  // when it is created.
  Property<TControl, int, &TControl::GetTabOrder, &TControl::SetTabOrder> TabOrder{this};
  // What a screen reader calls the control, where what it shows does not say it. A label's
  // FocusControl sets it from the label's caption; set it after that to say more.
  Property<TControl, AnsiString, &TControl::GetAccessibleName, &TControl::SetAccessibleName>
      AccessibleName{this};

 protected:
  // Takes ownership of widget, which the derived class creates as a child of Owner's widget.
  TControl(TComponent* Owner, QWidget* widget);
  static QWidget* ParentWidget(TComponent* Owner);
  // Runs after the bounds or the font changed.
  virtual void Fit() {}

 private:
  QWidget* widget_;
  TFont font_;
  int tabOrder_ = -1;
};

// What a click does with an exception that its handler let escape, called inside the catch
// block. The application sets it to its default display (TApplication::HandleException) for its
// lifetime; with none set the exception is dropped, as nothing may unwind through Qt's event loop.
void SetUnhandledExceptionHook(std::function<void(TObject* Sender)> hook);

// A push button. The '&' in its Caption marks the accelerator letter, which presses it with Alt
// only while it is visible. Space presses it while it has the focus. Nothing from outside presses
// it while it is hidden (its window included) or a modal window other than its own is up: not the
// mouse, a key, its accelerator or an accessibility action.
class TButton : public TControl {
 public:
  explicit TButton(TComponent* Owner);

  // Runs OnClick, modal window or not. An exception that escapes the handler stops here and goes
  // to the unhandled-exception hook (the application's default display); the message loop goes
  // on.
  void Click();

  TNotifyEvent OnClick;

 private:
  AnsiString GetCaption() const;
  void SetCaption(AnsiString caption);
  bool GetDefault() const { return default_; }
  void SetDefault(bool on);
  bool GetCancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }

  bool default_ = false;
  bool cancel_ = false;

 public:
  Property<TButton, AnsiString, &TButton::GetCaption, &TButton::SetCaption> Caption{this};
  // Return or Enter anywhere in its window presses the first visible, enabled Default button,
  // whichever control has the focus; Escape presses a Cancel button so. A window's other buttons
  // never take those keys, and where no Default or Cancel button is visible and enabled the key
  // presses nothing. The default button is drawn as the desktop's style marks one.
  Property<TButton, bool, &TButton::GetDefault, &TButton::SetDefault> Default{this};
  Property<TButton, bool, &TButton::GetCancel, &TButton::SetCancel> Cancel{this};
};

// A single-line edit box with no length limit. A letter typed with Alt or Ctrl held down is an
// accelerator, never text: one that no button answers is dropped.
class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* Owner);

 private:
  AnsiString GetText() const;
  void SetText(AnsiString text);

 public:
  Property<TEdit, AnsiString, &TEdit::GetText, &TEdit::SetText> Text{this};
};

// A static text. Its FocusControl is the control it labels: a screen reader announces that
// control by the label's Caption. With AutoSize on (the default), the label grows to show its whole
// caption when the font that replaces a missing family is wider than the one it was laid out for.
// It is measured when Qt first polishes it, just before it first shows, and at once after that.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* Owner);

 protected:
  void Fit() override;

 private:
  friend class vcl::LabelWidget;
  AnsiString GetCaption() const;
  void SetCaption(AnsiString caption);
  TControl* GetFocusControl() const { return focusControl_; }
  void SetFocusControl(TControl* control);
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  TControl* focusControl_ = nullptr;
  bool autoSize_ = true;

 public:
  Property<TLabel, AnsiString, &TLabel::GetCaption, &TLabel::SetCaption> Caption{this};
  Property<TLabel, TControl*, &TLabel::GetFocusControl, &TLabel::SetFocusControl> FocusControl{
      this};
  Property<TLabel, bool, &TLabel::GetAutoSize, &TLabel::SetAutoSize> AutoSize{this};
};

// A status bar with no panels, docked along the bottom edge of its window (its SetBounds height
// is kept, its width follows the window). With SimplePanel off the bar is blank; with it on,
// SimpleText is shown across the bar. Setting SimpleText alone changes nothing that shows until
// SimplePanel is on.
class TStatusBar : public TControl {
 public:
  explicit TStatusBar(TComponent* Owner);

  // Keeps the bar along the bottom of a client area of the given size.
  void Dock(int clientWidth, int clientHeight);
  // Tells a screen reader the text the bar shows now, at once, as its window's Announce does;
  // a blank bar says nothing. A screen reader also reads the bar itself, by its role, with the
  // text it shows as its name.
  void Announce();

 private:
  AnsiString GetSimpleText() const { return simpleText_; }
  void SetSimpleText(AnsiString text);
  bool GetSimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool on);
  void Refresh();

  AnsiString simpleText_;
  bool simplePanel_ = false;

 public:
  Property<TStatusBar, AnsiString, &TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText>
      SimpleText{this};
  Property<TStatusBar, bool, &TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel> SimplePanel{
      this};
};
