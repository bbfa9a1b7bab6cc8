// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The platform layer the windows are written against, on Qt 6 Widgets. Include this one header.
//
// A window is a TForm built in code:
//
//   class TMainForm : public TForm {
//    public:
//     TButton* QuitBTN;  TEdit* FileNameEDT;  TLabel* FileNameLBL;  TStatusBar* ErrorsSB;
//     void QuitBTNClick(TObject* Sender);  void FormCreate(TObject* Sender);
//     explicit TMainForm(TComponent* Owner);
//   };
//
//   TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
//     Caption = "...";  Left = 321;  Top = 135;  ClientWidth = 359;  ClientHeight = 151;
//     Font = TFont{"MS Sans Serif", 11};                  // the form's own font, inherited
//     QuitBTN = new TButton(this);                        // owned and destroyed by the form
//     QuitBTN->Name = "QuitBTN";                          // also the widget's objectName
//     QuitBTN->SetBounds(240, 72, 110, 41);               // client pixels at 96 dpi
//     QuitBTN->Caption = "&Quit";                         // '&': Alt+Q, while visible
//     QuitBTN->Font = TFont{"Times New Roman", 16, fsBold, clBlue};
//     QuitBTN->TabOrder = 4;
//     QuitBTN->OnClick = TNotifyEvent(this, &TMainForm::QuitBTNClick);
//     FileNameLBL->FocusControl = FileNameEDT;            // screen readers name the edit by it
//     OnCreate = TNotifyEvent(this, &TMainForm::FormCreate);
//   }
//
// Handlers then read and set properties as fields: Edit->Text, Control->Visible,
// Bar->SimpleText, Bar->SimplePanel, with AnsiString and IntToStr (StrToInt is the entry rules'
// integer rule as a conversion; the entry window reads its six boxes through the entry rules
// whole, so that SUBMIT and the companion judge a text once). An exception that
// escapes a handler is shown by Application->ShowException and the loop goes on. Start-up:
// Application->CreateForm(MainForm) (the first form created is the main form; its OnCreate runs
// inside CreateForm), then Application->Run(). Forms are real top-level windows; ShowModal returns
// when the form closes (Close, or the frame's close box); closing the main form ends the program.
// A button whose Default (Cancel) property is set is pressed by Return (Escape) wherever the focus
// is in its form, while the button is visible; besides those, only a button's accelerator and
// Space on the focused button press one.
//
// Link `vcl`; a program also links `vcl_main`, whose main makes the TApplicationRuntime and
// calls the program's WinMain (vcl/winmain.h). Qt's headers do not come with it: code on the
// layer cannot include them.

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/sysutils.h"
