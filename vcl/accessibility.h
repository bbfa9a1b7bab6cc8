#pragma once
// What a screen reader learns beyond what Qt tells it from the widgets' classes. Internal to the
// layer.

#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace vcl {

// Gives the layer's windows and status bars the roles they play: the main form is a frame, every
// other form a dialog, and a status bar a status bar named by the text it shows. Installed once
// by the application runtime.
void InstallAccessibleRoles();

// The widget of a TStatusBar.
class StatusBarLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // Shows text and tells a screen reader that the bar's name, its text, changed.
  void Show(const QString& text);
};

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

// Says text through the announcer of widget's window, a form's.
void Announce(QWidget* widget, const QString& text);

}  // namespace vcl
