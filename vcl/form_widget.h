// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The window of a TForm, and its voice for a screen reader. Internal to the layer. The window
// knows nothing of its form: the form hands it the calls to make.

#include <QWidget>
#include <functional>

#include "session/announcer.h"

namespace vcl {

class FormWidget : public QWidget {
 public:
  // What the window reports to its form; an unset call is not made.
  struct Events {
    std::function<void()> closing;         // the close box or close()
    std::function<void()> hidden;          // hidden by the program, not by the window system
    std::function<void()> shownUnfocused;  // shown with no focus inside
    std::function<void(int clientWidth, int clientHeight)> resized;
    std::function<bool()> isMainForm;  // safe to ask while the window is being destroyed
    // Return or Enter (cancel false), or Escape (cancel true), that no control of the window
    // took; true when it pressed a button.
    std::function<bool(bool cancel)> dialogKey;
  };

  FormWidget();

  void SetEvents(Events events) { events_ = std::move(events); }
  const std::function<bool()>& MainFormTest() const { return events_.isMainForm; }
  bool IsMainForm() const { return events_.isMainForm && events_.isMainForm(); }
  Announcer* announcer() { return &announcer_; }
  // Makes the window a dialog of owner's window, kept above it.
  void BecomeDialogOf(QWidget* owner);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Events events_;
  // Under the application, not the window, as a desktop's notifications are, so that it is
  // spoken as itself, without the window's title; silent while the window is hidden.
  Announcer announcer_{nullptr, [this] { return isVisible(); }};
};

// Says text through the announcer of widget's window, a form's.
void Announce(QWidget* widget, const QString& text);

}  // namespace vcl
