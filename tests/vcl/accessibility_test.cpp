// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// What a screen reader is told about the layer's windows: their roles and names, and what they
// announce, read through Qt's accessibility interfaces on the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include "session/announcer.h"
#include "tests/support/gui_test.h"
#include "vcl/vcl.h"

namespace {

using vrtest::Find;
using vrtest::HeardAnnouncements;

class TPlainForm : public TForm {
 public:
  TEdit* NameEDT;
  TButton* GoBTN;
  TStatusBar* ErrorsSB;

  explicit TPlainForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Plain";
    ClientWidth = 200;
    ClientHeight = 100;
    NameEDT = new TEdit(this);
    NameEDT->Name = "NameEDT";
    NameEDT->SetBounds(8, 8, 100, 24);
    NameEDT->TabOrder = 0;
    GoBTN = new TButton(this);
    GoBTN->Name = "GoBTN";
    GoBTN->SetBounds(8, 40, 80, 24);
    GoBTN->Caption = "&Go";
    GoBTN->TabOrder = 1;
    ErrorsSB = new TStatusBar(this);
    ErrorsSB->Name = "ErrorsSB";
    ErrorsSB->SetBounds(0, 81, 200, 19);
  }
};

// The run's main form: the first form the application creates, for the life of the process.
TPlainForm* MainForm() {
  static TPlainForm* main = [] {
    TPlainForm* form = nullptr;
    Application->CreateForm(form);
    return form;
  }();
  return main;
}

QAccessibleInterface* Accessible(TControl* control) {
  return QAccessible::queryAccessibleInterface(control->widget());
}

TEST(Accessibility, TheMainFormIsAFrameAndTheOthersDialogsThatBelongToIt) {
  TPlainForm* main = MainForm();
  TPlainForm* dialog = nullptr;
  Application->CreateForm(dialog);
  // Qt's Window role is AT-SPI's frame.
  EXPECT_EQ(Accessible(main)->role(), QAccessible::Window);
  EXPECT_EQ(Accessible(dialog)->role(), QAccessible::Dialog);
  EXPECT_EQ(Accessible(main)->text(QAccessible::Name), "Plain");
  EXPECT_EQ(Accessible(dialog)->parent(), Accessible(main));
  EXPECT_EQ(Accessible(main)->parent(), QAccessible::queryAccessibleInterface(qApp));

  // While it is up, the dialog is the frame's last child, so that the frame's status bar search
  // finds the dialog's bar first; hidden, it is not there.
  const int own = Accessible(main)->childCount();
  ASSERT_TRUE(vrtest::ShowActive(main));
  dialog->Show();
  QAccessibleInterface* frame = Accessible(main);
  ASSERT_EQ(frame->childCount(), own + 1);
  EXPECT_EQ(frame->child(own), Accessible(dialog));
  EXPECT_EQ(frame->indexOfChild(Accessible(dialog)), own);
  EXPECT_EQ(frame->indexOfChild(Accessible(main->GoBTN)), 1);
  dialog->Close();
  EXPECT_EQ(frame->childCount(), own);
  EXPECT_EQ(frame->child(own), nullptr);
  main->Close();
}

TEST(Accessibility, AStatusBarIsNamedByTheTextItShows) {
  TPlainForm form(nullptr);
  QAccessibleInterface* bar = Accessible(form.ErrorsSB);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  EXPECT_EQ(bar->text(QAccessible::Name), "");
  form.ErrorsSB->SimpleText = "Out of tape!";
  EXPECT_EQ(bar->text(QAccessible::Name), "") << "not shown until SimplePanel is on";
  form.ErrorsSB->SimplePanel = true;
  EXPECT_EQ(bar->text(QAccessible::Name), "Out of tape!");
  form.ErrorsSB->SimplePanel = false;
  EXPECT_EQ(bar->text(QAccessible::Name), "");
}

TEST(Accessibility, WhatOneActionAnnouncesIsHeardOnceAsOneUtteranceInOrder) {
  TPlainForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  HeardAnnouncements heard;
  form.ErrorsSB->SimpleText = "The end of the file has been reached!";
  form.ErrorsSB->SimplePanel = true;
  form.ErrorsSB->Announce();
  form.Announce("Record number END");
  EXPECT_EQ(heard.Take(), QStringList{"The end of the file has been reached! Record number END"});

  // The same message again is heard again: it is the outcome of a new action.
  form.ErrorsSB->Announce();
  EXPECT_EQ(heard.Take(), QStringList{"The end of the file has been reached!"});
  // Nothing shows of it.
  EXPECT_EQ(Find<QLabel>(&form, "ErrorsSB")->text(), "The end of the file has been reached!");
}

// A window's voice, for the layer's forms and the catalogue alike: a notification that shows
// nowhere, under the application, named by what it speaks, one pass of the loop at a time.
TEST(Accessibility, AVoiceIsANotificationNamedByWhatItSpeaks) {
  Announcer voice(nullptr, [] { return true; });
  HeardAnnouncements heard;
  voice.say("Video Count 3");
  voice.say("");
  voice.say("stored");
  EXPECT_EQ(heard.Take(), QStringList{"Video Count 3 stored"});
  EXPECT_EQ(voice.lastSaid(), "stored");
  QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(&voice);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->role(), QAccessible::Notification);
  EXPECT_EQ(seen->text(QAccessible::Name), "Video Count 3 stored");
  EXPECT_TRUE(seen->state().invisible);
  EXPECT_EQ(seen->childCount(), 0);
  ASSERT_NE(seen->parent(), nullptr);
  EXPECT_EQ(seen->parent()->role(), QAccessible::Application);
}

TEST(Accessibility, AHiddenFormOrABlankBarSaysNothing) {
  TPlainForm form(nullptr);
  HeardAnnouncements heard;
  form.Announce("unheard");
  EXPECT_EQ(heard.Take(300), QStringList{});

  ASSERT_TRUE(vrtest::ShowActive(&form));
  form.ErrorsSB->SimpleText = "set but not shown";
  form.ErrorsSB->Announce();
  EXPECT_EQ(heard.Take(300), QStringList{});
  // Said, then hidden before it was spoken: nothing either.
  form.Announce("too late");
  form.Close();
  EXPECT_EQ(heard.Take(300), QStringList{});
}

TEST(Accessibility, SetFocusAndAccessibleNameReachTheWidget) {
  TPlainForm form(nullptr);
  ASSERT_TRUE(vrtest::ShowActive(&form));
  form.GoBTN->SetFocus();
  EXPECT_EQ(QApplication::focusWidget(), form.GoBTN->widget());
  form.NameEDT->AccessibleName = "Name, as typed";
  EXPECT_EQ(Accessible(form.NameEDT)->text(QAccessible::Name), "Name, as typed");
  EXPECT_EQ(form.NameEDT->AccessibleName(), "Name, as typed");
}

}  // namespace
