// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "vcl/forms.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "vcl/accessibility.h"
#include "vcl/form_widget.h"
#include "vcl/qtext.h"

TApplication* Application = nullptr;

using vcl::FromQString;
using vcl::ToQString;

// --- TForm

TForm::TForm(TComponent* Owner) : TControl(Owner, new vcl::FormWidget()) {
  form_ = static_cast<vcl::FormWidget*>(widget());
  form_->SetEvents({
      .closing = [this] { Closing(); },
      .hidden = [this] { Hidden(); },
      .shownUnfocused = [this] { FocusFirst(); },
      .resized = [this](int width, int height) { Resized(width, height); },
      // Compares addresses only, so that it holds while the form is being destroyed.
      .isMainForm = [this] { return Application != nullptr && Application->MainForm() == this; },
      .dialogKey = [this](bool cancel) { return DialogKey(cancel); },
  });
}

TForm::~TForm() = default;

void TForm::AfterConstruction() {
  std::vector<TControl*> ordered;
  for (TComponent* component : Components()) {
    auto* control = dynamic_cast<TControl*>(component);
    if (control != nullptr && control->TabOrder() >= 0) ordered.push_back(control);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (std::size_t i = 1; i < ordered.size(); ++i)
    QWidget::setTabOrder(ordered[i - 1]->widget(), ordered[i]->widget());
  firstInTabOrder_ = ordered.empty() ? nullptr : ordered.front();
  OnCreate(this);
}

int TForm::ShowModal() {
  if (modalLoop_ != nullptr || (Application != nullptr && Application->Terminated())) return 0;
  // Above the main form, or above whichever window opened it when that is the main form itself.
  TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  form_->BecomeDialogOf(main != nullptr && main != this ? main->widget()
                                                        : QApplication::activeWindow());
  form_->setWindowModality(Qt::ApplicationModal);
  form_->show();
  form_->activateWindow();
  QEventLoop loop;
  modalLoop_ = &loop;
  if (form_->isVisible()) loop.exec(QEventLoop::DialogExec);
  modalLoop_ = nullptr;
  form_->setWindowModality(Qt::NonModal);
  return 0;
}

void TForm::Show() {
  form_->show();
  form_->activateWindow();
}

void TForm::Announce(const AnsiString& text) {
  vcl::Announce(form_, ToQString(text));
}

void TForm::Close() {
  form_->close();
}

void TForm::Closing() {
  form_->hide();
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

void TForm::Hidden() {
  if (modalLoop_ != nullptr) modalLoop_->quit();
}

void TForm::FocusFirst() {
  if (firstInTabOrder_ != nullptr && firstInTabOrder_->Visible())
    firstInTabOrder_->widget()->setFocus(Qt::OtherFocusReason);
}

bool TForm::DialogKey(bool cancel) {
  for (TComponent* component : Components()) {
    auto* button = dynamic_cast<TButton*>(component);
    if (button == nullptr || !(cancel ? button->Cancel() : button->Default())) continue;
    // Through the button's own click, so that it is pressed only as a click would press it.
    auto* push = static_cast<QPushButton*>(button->widget());
    if (!push->isVisible() || !push->isEnabled()) continue;
    push->click();
    return true;
  }
  return false;
}

void TForm::Resized(int clientWidth, int clientHeight) {
  for (TComponent* component : Components()) {
    if (auto* bar = dynamic_cast<TStatusBar*>(component)) bar->Dock(clientWidth, clientHeight);
  }
}

AnsiString TForm::GetCaption() const {
  return FromQString(form_->windowTitle());
}
void TForm::SetCaption(AnsiString caption) {
  form_->setWindowTitle(ToQString(caption));
}
int TForm::GetLeft() const {
  return form_->pos().x();
}
void TForm::SetLeft(int left) {
  form_->move(left, form_->pos().y());
}
int TForm::GetTop() const {
  return form_->pos().y();
}
void TForm::SetTop(int top) {
  form_->move(form_->pos().x(), top);
}
int TForm::GetClientWidth() const {
  return form_->width();
}
// The designed client size is also the smallest: shrinking the window would put the status bar
// over the controls.
void TForm::SetClientWidth(int width) {
  form_->setMinimumWidth(width);
  form_->resize(width, form_->height());
}
int TForm::GetClientHeight() const {
  return form_->height();
}
void TForm::SetClientHeight(int height) {
  form_->setMinimumHeight(height);
  form_->resize(form_->width(), height);
}

// --- TApplication

TApplication::TApplication() : TComponent(nullptr) {
  SetUnhandledExceptionHook([this](TObject* sender) { HandleException(sender); });
}

TApplication::~TApplication() {
  SetUnhandledExceptionHook({});
}

void TApplication::Run() {
  if (terminated_ || mainForm_ == nullptr) return;
  mainForm_->Show();
  QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(0);
}

void TApplication::ShowException(Exception* E) {
  const AnsiString message = E != nullptr ? E->Message : AnsiString("Unknown error");
  try {
    if (display_) {
      display_(message);
      return;
    }
    QMessageBox box(QMessageBox::Critical, ToQString(title_), ToQString(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
  } catch (...) {
    // The display is the last stop for an error; it must not throw one of its own.
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void TApplication::HandleException(TObject*) {
  try {
    throw;
  } catch (Exception& e) {
    ShowException(&e);
  } catch (std::exception& e) {
    Exception shown(e.what());
    ShowException(&shown);
  } catch (...) {
    Exception shown("Unknown error");
    ShowException(&shown);
  }
}

void TApplication::SetExceptionDisplay(std::function<void(const AnsiString&)> display) {
  display_ = std::move(display);
}

// Neither the application's display name, which Qt appends to every window's title while each
// window's caption is its own, nor its name, which the layer's main sets to the command's name so
// that the window class matches the desktop entry.
void TApplication::SetTitle(const AnsiString& title) {
  title_ = title;
}

void TApplication::SetIcon(const AnsiString& path) {
  const QFileInfo given(ToQString(path));
  const QFileInfoList files =
      given.isDir() ? QDir(given.filePath()).entryInfoList(QDir::Files) : QFileInfoList{given};
  QIcon icon;
  for (const QFileInfo& file : files) {
    // Read as the format the name says: left to guess, Qt loads every image plugin to ask it.
    QImageReader reader(file.filePath(), file.suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  QGuiApplication::setWindowIcon(icon);
}

void TApplication::SetDesktopFileName(const AnsiString& name) {
  QGuiApplication::setDesktopFileName(ToQString(name));
}

// --- TApplicationRuntime

struct TApplicationRuntime::Impl {
  Impl(int& argc, char** argv) : qt(argc, argv) {}
  QApplication qt;
  TApplication application;  // after qt: its forms go before the Qt application does
};

TApplicationRuntime::TApplicationRuntime(int& argc, char** argv)
    : impl_(std::make_unique<Impl>(argc, argv)) {
  // The application's end is Terminate or the main form's close, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);
  vcl::InstallAccessibleRoles();
  Application = &impl_->application;
}

TApplicationRuntime::~TApplicationRuntime() {
  Application = nullptr;
  impl_.reset();
}
