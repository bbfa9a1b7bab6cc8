// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Windows and the application object.

#include <functional>
#include <memory>
#include <type_traits>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/sysutils.h"

class QEventLoop;
namespace vcl {
class FormWidget;
}

// A top-level window. The controls created with the form as Owner live in its client area and
// are destroyed with it. A form is created hidden; closing it, by Close or by its frame's close
// box, hides it and keeps it, contents and all, for a later showing.
class TForm : public TControl {
 public:
  explicit TForm(TComponent* Owner);
  ~TForm() override;

  // Finishes creation once the derived constructor has built the controls: applies the tab
  // order, then runs OnCreate. TApplication::CreateForm calls it; exceptions from OnCreate pass
  // to the caller.
  void AfterConstruction();

  // Shows the form application-modal, as a dialog kept above the main form, and returns once it
  // is closed or hidden; no other window takes input meanwhile. The result is 0; no caller uses
  // it.
  int ShowModal();
  void Show();
  // Hides the form, ending a modal showing; the main form's Close ends the application.
  void Close();
  // Tells a screen reader text at once, for a change the user would otherwise miss because it
  // is away from the focus; nothing shows. What is announced during one action is heard as one
  // utterance, in order. A hidden form announces nothing.
  void Announce(const AnsiString& text);

  TNotifyEvent OnCreate;

 private:
  AnsiString GetCaption() const;
  void SetCaption(AnsiString caption);
  int GetLeft() const;
  void SetLeft(int left);
  int GetTop() const;
  void SetTop(int top);
  int GetClientWidth() const;
  void SetClientWidth(int width);
  int GetClientHeight() const;
  void SetClientHeight(int height);

  // Called by the window.
  void Resized(int clientWidth, int clientHeight);
  void Hidden();
  void FocusFirst();
  void Closing();
  bool DialogKey(bool cancel);

  vcl::FormWidget* form_;
  QEventLoop* modalLoop_ = nullptr;
  TControl* firstInTabOrder_ = nullptr;

 public:
  Property<TForm, AnsiString, &TForm::GetCaption, &TForm::SetCaption> Caption{this};
  // The window's outer position on the screen, frame included.
  Property<TForm, int, &TForm::GetLeft, &TForm::SetLeft> Left{this};
  Property<TForm, int, &TForm::GetTop, &TForm::SetTop> Top{this};
  // The client area, inside the frame, in pixels at 96 dpi; also the smallest the user can make it.
  Property<TForm, int, &TForm::GetClientWidth, &TForm::SetClientWidth> ClientWidth{this};
  Property<TForm, int, &TForm::GetClientHeight, &TForm::SetClientHeight> ClientHeight{this};
};

// The application object: owns the forms, runs the message loop and shows exceptions that
// escape event handlers. The one instance is Application, made by TApplicationRuntime.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize() {}

  // Creates a form of type F owned by the application, stores it in ref and finishes its
  // creation (OnCreate runs now). The first form created becomes the main form.
  template <class F>
  requires std::is_base_of_v<TForm, F>
  void CreateForm(F*& ref) {
    ref = new F(this);
    if (mainForm_ == nullptr) mainForm_ = ref;
    ref->AfterConstruction();
  }

  // Shows the main form and runs the message loop until Terminate or the main form closes.
  void Run();
  // Ends the message loop, modal showings included.
  void Terminate();
  bool Terminated() const { return terminated_; }
  TForm* MainForm() const { return mainForm_; }

  // The default display of an exception: a message box with its Message.
  void ShowException(Exception* E);
  // For use inside a catch block: shows the exception being handled, whatever its type.
  void HandleException(TObject* Sender);

  // Replaces the message box of ShowException (tests watch what it would show); an empty
  // function brings the box back.
  void SetExceptionDisplay(std::function<void(const AnsiString& message)> display);

  // What the desktop knows the program by: its title (the title of the exception display; the
  // windows' captions stay their own), icon (an image file or resource path, or a folder of them,
  // one for each size, each read as its suffix says) and the name of its
  // .desktop entry, without the suffix.
  void SetTitle(const AnsiString& title);
  void SetIcon(const AnsiString& path);
  void SetDesktopFileName(const AnsiString& name);

 private:
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  std::function<void(const AnsiString&)> display_;
  AnsiString title_;
};

extern TApplication* Application;

// The Qt application and the one TApplication for the life of this object; `Application` points
// at it meanwhile. The layer's main makes one, and so do the tests.
class TApplicationRuntime {
 public:
  TApplicationRuntime(int& argc, char** argv);
  ~TApplicationRuntime();
  TApplicationRuntime(const TApplicationRuntime&) = delete;
  TApplicationRuntime& operator=(const TApplicationRuntime&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
