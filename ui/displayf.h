// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The browse window: opens the bound file and shows the stored videos one by one from the first,
// each with its place in the file.

#include "vcl/vcl.h"

class TDisplayAllF : public TForm {
 public:
  TButton* closeBTN;
  TButton* openBTN;
  TButton* nextBTN;
  TStatusBar* ErrorsSB;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label6;
  TLabel* Label7;
  TLabel* Label8;
  TEdit* titleEdit;
  TEdit* ownerEdit;
  TEdit* hourEdit;
  TEdit* minuteEdit;
  TEdit* secondEdit;
  TEdit* countEdit;
  TEdit* yearEdit;
  TLabel* Label3;
  TLabel* Label9;

  void closeBTNClick(TObject* Sender);
  void openBTNClick(TObject* Sender);
  void nextBTNClick(TObject* Sender);
  void FormCreate(TObject* Sender);

  explicit TDisplayAllF(TComponent* Owner);
};

extern TDisplayAllF* DisplayAllF;
