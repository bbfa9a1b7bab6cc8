// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "ui/getf.h"

#include <cstdint>
#include <iterator>

#include "storage/file_mgr.h"
#include "storage/record/selection.h"
#include "storage/rules/entry_rules.h"
#include "ui/failure_messages.h"
#include "ui/form_layout.h"
#include "ui/mainf.h"
#include "ui/status_message.h"

TGetSelectionF* GetSelectionF = nullptr;

namespace {

const TFont kBoldSmall{"MS Sans Serif", 11, fsBold};
const TFont kBoldCaption{"MS Sans Serif", 19, fsBold};
const TFont kBoldColon{"MS Sans Serif", 32, fsBold};

}  // namespace

TGetSelectionF::TGetSelectionF(TComponent* Owner) : TForm(Owner) {
  Name = "GetSelectionF";
  Caption = "Get the happy, feel - nice data!";
  Left = 215;
  Top = 156;
  ClientWidth = 423;  // 431 x 256 outside the frame
  ClientHeight = 229;
  Font = TFont{"MS Sans Serif", 11};

  titleEdit = NewEdit(this, "titleEdit", 16, 40, 121, 21, 0);
  ownerEdit = NewEdit(this, "ownerEdit", 16, 96, 121, 21, 1);
  yearEdit = NewEdit(this, "yearEdit", 16, 152, 121, 21, 2);
  hourEdit = NewEdit(this, "hourEdit", 152, 40, 41, 21, 3);
  minuteEdit = NewEdit(this, "minuteEdit", 216, 40, 41, 21, 4);
  secondEdit = NewEdit(this, "secondEdit", 280, 40, 41, 21, 5);
  Button1 = NewButton(this, "Button1", "SUBMIT", 160, 152, 75, 25, kBoldSmall, 6);
  Button2 = NewButton(this, "Button2", "COUNT", 248, 152, 75, 25, kBoldSmall, 7);
  CloseBTN =
      NewButton(this, "CloseBTN", "CLOSE", 344, 40, 73, 137, TFont{"MS Sans Serif", 16, fsBold}, 8);
  countEdit = NewEdit(this, "countEdit", 288, 96, 33, 21, 10);

  Label1 = NewLabel(this, "Label1", "TITLE:", 16, 16, 63, 24, kBoldCaption, titleEdit);
  Label2 = NewLabel(this, "Label2", "OWNER:", 16, 72, 85, 24, kBoldCaption, ownerEdit);
  Label8 = NewLabel(this, "Label8", "YEAR MADE:", 16, 128, 127, 24, kBoldCaption, yearEdit);
  Label4 = NewLabel(this, "Label4", "Hours:", 152, 24, 31, 13, std::nullopt, hourEdit);
  Label5 = NewLabel(this, "Label5", "Minutes", 216, 24, 37, 13, std::nullopt, minuteEdit);
  Label6 = NewLabel(this, "Label6", "Seconds:", 280, 24, 45, 13, std::nullopt, secondEdit);
  Label3 = NewLabel(this, "Label3", ":", 200, 32, 11, 37, kBoldColon);
  Label9 = NewLabel(this, "Label9", ":", 264, 32, 11, 37, kBoldColon);
  const TFont countFont{"MS Sans Serif", 16, fsBold | fsItalic};
  Label7 = NewLabel(this, "Label7", "Video Count:", 152, 96, 114, 20, countFont, countEdit);

  ErrorsSB =
      NewStatusBar(this, "ErrorsSB", 0, 192, 423, 37, TFont{"Times New Roman", 24, fsBold, clLime});

  // Return in any box stores the video typed; Escape is CLOSE, status bar and all.
  Button1->Default = true;
  CloseBTN->Cancel = true;

  Button1->OnClick = TNotifyEvent(this, &TGetSelectionF::Button1Click);
  Button2->OnClick = TNotifyEvent(this, &TGetSelectionF::Button2Click);
  CloseBTN->OnClick = TNotifyEvent(this, &TGetSelectionF::CloseBTNClick);
}

void TGetSelectionF::Button1Click(TObject*) {
  // In the order the entry rules test them.
  TEdit* const data[] = {titleEdit, ownerEdit, yearEdit, hourEdit, minuteEdit, secondEdit};
  const AnsiString typed[] = {titleEdit->Text(), ownerEdit->Text(),  yearEdit->Text(),
                              hourEdit->Text(),  minuteEdit->Text(), secondEdit->Text()};
  static_assert(std::size(typed) == kEntryFieldCount);
  // The boxes keep what was typed; the rules work on copies.
  const EntryResult entry = applyEntryRules({typed[0].str(), typed[1].str(), typed[2].str(),
                                             typed[3].str(), typed[4].str(), typed[5].str()});
  if (entry.error) {
    // Only a box with nothing in it is missing: blanks count as typed.
    if (entry.error->fault == EntryFault::missing) {
      ShowStatus(ErrorsSB, kEntryIncomplete);
      return;
    }
    // Unguarded: text that is no integer goes to the application's error display, and the first
    // bad box in the rules' order is the one reported.
    throw EConvertError(entry.error->message);
  }
  const Selection& record = entry.record;

  try {
    selectionFile.openWrite();
    selectionFile.writeRecord(&record, static_cast<std::int32_t>(sizeof record), -1);
    selectionFile.closeWrite();
  } catch (...) {
    ShowFailure(ErrorsSB, FileAction::submit);
    return;
  }
  for (TEdit* edit : data) edit->Text = "";
  // Ready for the next video, as the boxes are.
  titleEdit->SetFocus();
  Announce("Video stored.");
}

void TGetSelectionF::Button2Click(TObject*) {
  try {
    countEdit->Text = IntToStr(selectionFile.recordCount());
    Announce("Video Count " + countEdit->Text());
  } catch (...) {
    ShowFailure(ErrorsSB, FileAction::count);
  }
}

void TGetSelectionF::CloseBTNClick(TObject*) {
  Close();
  ErrorsSB->SimplePanel = false;  // the text stays, unseen, until the next message
}
