// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The window of a TForm, and its voice for a screen reader. Internal to the layer. The window
// knows nothing of its form: the form hands it the calls to make.

#include <QStringList>
#include <QWidget>
#include <functional>

namespace vcl {

// A window's voice: a notification that a screen reader speaks when it appears, for what
// changes away from the focus. It is a window of its own that never shows, as a desktop's
// notifications are, so that it is spoken as itself, without the titles of the windows it would
// sit in. What is said during one pass of the event loop is gathered and spoken as one
// utterance, in the order it was said, so that one action is heard as one message and a later
// part does not cut off an earlier one. While its window is hidden it says nothing.
class Announcer : public QWidget {
 public:
  explicit Announcer(const QWidget* window);

  void Say(const QString& text);

 private:
  void Speak();

  const QWidget* window_;
  QStringList pending_;
};

// While set, also hands each utterance to watch as it is spoken (tests listen there: Qt's
// accessibility events reach only a platform with a screen reader's bus).
void SetAnnouncementWatch(std::function<void(const QString&)> watch);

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
  Announcer announcer_{this};
};

// Says text through the announcer of widget's window, a form's.
void Announce(QWidget* widget, const QString& text);

}  // namespace vcl
