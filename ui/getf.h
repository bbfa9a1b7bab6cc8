// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The entry window: stores videos in the bound file and counts them. Its state is its controls'
// state, which lasts from start-up to exit, so every showing finds the window as it was left.

#include "vcl/vcl.h"

class TGetSelectionF : public TForm {
 public:
  TButton* CloseBTN;
  TEdit* titleEdit;
  TEdit* ownerEdit;
  TEdit* hourEdit;
  TEdit* minuteEdit;
  TEdit* secondEdit;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label6;
  TEdit* countEdit;
  TEdit* yearEdit;
  TLabel* Label7;
  TLabel* Label8;
  TButton* Button1;
  TButton* Button2;
  TStatusBar* ErrorsSB;
  TLabel* Label3;
  TLabel* Label9;

  // CLOSE: hides the window and blanks the status bar; the edits keep their text.
  void CloseBTNClick(TObject* Sender);
  // SUBMIT: appends one record built from the six data edits, then clears them. A number that
  // does not convert escapes as the platform's conversion error and nothing is written.
  void Button1Click(TObject* Sender);
  // COUNT: shows the number of whole records in the file.
  void Button2Click(TObject* Sender);

  explicit TGetSelectionF(TComponent* Owner);
};

extern TGetSelectionF* GetSelectionF;
