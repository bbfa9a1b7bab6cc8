// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The main window: binds the data file once per run, then opens the entry and browse windows.
// Also home of the one file manager that all three windows use.

#include "storage/file_mgr.h"
#include "storage/record/selection.h"
#include "vcl/vcl.h"

class TMainForm : public TForm {
 public:
  TEdit* FileNameEDT;
  TLabel* FileNameLBL;
  TButton* FileNameBTN;
  TButton* GetBTN;
  TButton* DisplayBTN;
  TButton* QuitBTN;
  TStatusBar* ErrorsSB;

  void QuitBTNClick(TObject* Sender);
  void GetBTNClick(TObject* Sender);
  void DisplayBTNClick(TObject* Sender);
  void FileNameBTNClick(TObject* Sender);
  void FormCreate(TObject* Sender);

  explicit TMainForm(TComponent* Owner);
};

extern TMainForm* MainForm;

// Constructed before any window exists, with no file name bound; destroyed after the message
// loop has ended.
extern FileMgr<Selection> selectionFile;
