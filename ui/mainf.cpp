// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "ui/mainf.h"

#include <cstring>

#include "ui/displayf.h"
#include "ui/failure_messages.h"
#include "ui/form_layout.h"
#include "ui/getf.h"
#include "ui/status_message.h"

FileMgr<Selection> selectionFile;
TMainForm* MainForm = nullptr;

namespace {

// Who made it, for what and when; roles in place of names.
constexpr const char* kCredits = "Student * COMP 1010 * Exercise 5 * 12 May 2003 * Instructor";

}  // namespace

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
  Name = "MainForm";
  Caption = "Main Form of Final Death!";
  Left = 321;
  Top = 135;
  ClientWidth = 359;  // 367 x 178 outside the frame
  ClientHeight = 151;
  Font = TFont{"MS Sans Serif", 11};

  FileNameEDT = NewEdit(this, "FileNameEDT", 16, 32, 177, 26, 0, TFont{"Arial", 16});
  FileNameLBL = NewLabel(this, "FileNameLBL", "Enter File Name:", 16, 8, 141, 23,
                         TFont{"Tahoma", 19}, FileNameEDT);
  FileNameBTN = NewButton(this, "FileNameBTN", "&Set File Name", 200, 32, 150, 33,
                          TFont{"MS Sans Serif", 16, fsBold}, 1);
  GetBTN = NewButton(this, "GetBTN", "&Get Selection", 16, 72, 110, 41,
                     TFont{"MS Sans Serif", 13, fsBold}, 2);
  DisplayBTN = NewButton(this, "DisplayBTN", "&Display all", 128, 72, 110, 41,
                         TFont{"Times New Roman", 16, fsBold}, 3);
  QuitBTN = NewButton(this, "QuitBTN", "&Quit", 240, 72, 110, 41,
                      TFont{"Times New Roman", 16, fsBold}, 4);
  ErrorsSB = NewStatusBar(this, "ErrorsSB", 0, 132, 359, 19);
  // Return in the name box binds the name typed, as in any desktop dialog.
  FileNameBTN->Default = true;

  FileNameBTN->OnClick = TNotifyEvent(this, &TMainForm::FileNameBTNClick);
  GetBTN->OnClick = TNotifyEvent(this, &TMainForm::GetBTNClick);
  DisplayBTN->OnClick = TNotifyEvent(this, &TMainForm::DisplayBTNClick);
  QuitBTN->OnClick = TNotifyEvent(this, &TMainForm::QuitBTNClick);
  OnCreate = TNotifyEvent(this, &TMainForm::FormCreate);
}

void TMainForm::FormCreate(TObject*) {
  GetBTN->Visible = false;
  DisplayBTN->Visible = false;
  ErrorsSB->SimpleText = kCredits;
  ErrorsSB->SimplePanel = true;
}

void TMainForm::FileNameBTNClick(TObject*) {
  char fileName[FileMgr<Selection>::kNameMax];
  static_assert(sizeof fileName - 1 <= FileMgr<Selection>::kNameMax,
                "every name the buffer holds is bound whole");
  try {
    const AnsiString typed = FileNameEDT->Text;
    // The buffer takes the name and its NUL; a longer name is refused whole, not cut, so nothing
    // is bound and the user can type a shorter one.
    if (typed.Length() >= static_cast<int>(sizeof fileName)) {
      ShowStatus(ErrorsSB, kFileNameTooLong);
      return;
    }
    std::memcpy(fileName, typed.c_str(), typed.Length() + 1);
    selectionFile.setFileName(fileName);
    selectionFile.openWrite();
    selectionFile.closeWrite();
  } catch (...) {
    ShowFailure(ErrorsSB, FileAction::setFileName);
    return;
  }
  FileNameLBL->Visible = false;
  FileNameEDT->Visible = false;
  FileNameBTN->Visible = false;
  GetBTN->Visible = true;
  DisplayBTN->Visible = true;
  // The focused box is gone: the focus goes on to the next control, not round to "Quit".
  GetBTN->SetFocus();
}

void TMainForm::GetBTNClick(TObject*) {
  GetSelectionF->ShowModal();
}

void TMainForm::DisplayBTNClick(TObject*) {
  DisplayAllF->ShowModal();
}

void TMainForm::QuitBTNClick(TObject*) {
  Application->Terminate();
}
