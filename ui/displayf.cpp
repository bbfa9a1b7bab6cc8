// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "ui/displayf.h"

#include <cstdint>

#include "storage/file_mgr.h"
#include "storage/record/selection.h"
#include "storage/rules/record_text.h"
#include "ui/failure_messages.h"
#include "ui/form_layout.h"
#include "ui/mainf.h"

TDisplayAllF* DisplayAllF = nullptr;

namespace {

// The number of the record last shown; it starts again at 0 with each new pass over the file, so
// that it is always the record's place in the file.
std::int32_t recordNumber = 0;

// The six value edits and NEXT, in the order they are hidden and shown.
void ShowValues(TDisplayAllF* form, bool visible) {
  form->titleEdit->Visible = visible;
  form->ownerEdit->Visible = visible;
  form->yearEdit->Visible = visible;
  form->hourEdit->Visible = visible;
  form->minuteEdit->Visible = visible;
  form->secondEdit->Visible = visible;
  form->nextBTN->Visible = visible;
}

// The record NEXT shows, as one sentence for a screen reader; the length as it is read aloud,
// "2:01:09".
AnsiString Spoken(const RecordTexts& texts, const Duration& length) {
  return "Record " + texts.count + ": title " + texts.title + ", owner " + texts.owner + ", year " +
         texts.year + ", length " + lengthText(length) + ".";
}

}  // namespace

TDisplayAllF::TDisplayAllF(TComponent* Owner) : TForm(Owner) {
  Name = "DisplayAllF";
  Caption = "Display the super feel - nice data!";
  Left = 205;
  Top = 101;
  ClientWidth = 563;  // 571 x 297 outside the frame
  ClientHeight = 270;
  Font = TFont{"MS Sans Serif", 11};

  const TFont big{"MS Sans Serif", 19, fsBold};
  const TFont small{"MS Sans Serif", 13, fsBold};
  const TFont colon{"MS Sans Serif", 32, fsBold};
  const TFont text{"Times New Roman", 19, fsBold, clBlue};
  const TFont number{"MS Sans Serif", 19, fsBold, clRed};

  closeBTN =
      NewButton(this, "closeBTN", "CLOSE", 448, 168, 81, 49, {"MS Sans Serif", 16, fsBold}, 0);
  openBTN =
      NewButton(this, "openBTN", "OPEN FILE", 176, 192, 75, 25, {"MS Sans Serif", 11, fsBold}, 8);
  nextBTN = NewButton(this, "nextBTN", "NEXT", 264, 192, 75, 25, {"MS Sans Serif", 11, fsBold}, 7);

  ErrorsSB =
      NewStatusBar(this, "ErrorsSB", 0, 237, 563, 33, TFont{"Times New Roman", 24, fsBold, clAqua});

  Label1 = NewLabel(this, "Label1", "MOVIE  TITLE:", 16, 16, 141, 24, big);
  Label2 = NewLabel(this, "Label2", "MOVIE  OWNER:", 16, 88, 163, 24, big);
  Label4 = NewLabel(this, "Label4", "Hours:", 360, 16, 46, 16, small);
  Label5 = NewLabel(this, "Label5", "Minutes", 424, 16, 54, 16, small);
  Label6 = NewLabel(this, "Label6", "Seconds:", 488, 16, 66, 16, small);
  Label7 = NewLabel(this, "Label7", "Video Count:", 360, 112, 114, 20,
                    TFont{"MS Sans Serif", 16, fsBold | fsItalic});
  Label8 = NewLabel(this, "Label8", "YEAR  PRODUCED:", 16, 160, 187, 24, big);

  titleEdit = NewEdit(this, "titleEdit", 16, 40, 321, 30, 1, text);
  ownerEdit = NewEdit(this, "ownerEdit", 16, 112, 321, 30, 2, text);
  hourEdit = NewEdit(this, "hourEdit", 360, 40, 41, 32, 4, number);
  minuteEdit = NewEdit(this, "minuteEdit", 424, 40, 41, 32, 5, number);
  secondEdit = NewEdit(this, "secondEdit", 488, 40, 41, 32, 6, number);
  countEdit = NewEdit(this, "countEdit", 488, 112, 41, 30, 10, small);
  yearEdit =
      NewEdit(this, "yearEdit", 16, 184, 113, 30, 3, TFont{"Times New Roman", 19, fsBold, clRed});

  // The colons between the length's boxes, so that it reads as hours : minutes : seconds.
  Label3 = NewLabel(this, "Label3", ":", 408, 32, 11, 37, colon);
  Label9 = NewLabel(this, "Label9", ":", 472, 32, 11, 37, colon);

  // Each edit is announced by the caption above or beside it.
  Label1->FocusControl = titleEdit;
  Label2->FocusControl = ownerEdit;
  Label4->FocusControl = hourEdit;
  Label5->FocusControl = minuteEdit;
  Label6->FocusControl = secondEdit;
  Label8->FocusControl = yearEdit;
  // Here the box holds the number of the record shown, not how many there are, so a screen
  // reader does not name it by its label alone.
  countEdit->AccessibleName = "Video Count, record number";

  // Return pages on once NEXT is shown; Escape is CLOSE.
  nextBTN->Default = true;
  closeBTN->Cancel = true;

  closeBTN->OnClick = TNotifyEvent(this, &TDisplayAllF::closeBTNClick);
  openBTN->OnClick = TNotifyEvent(this, &TDisplayAllF::openBTNClick);
  nextBTN->OnClick = TNotifyEvent(this, &TDisplayAllF::nextBTNClick);
  OnCreate = TNotifyEvent(this, &TDisplayAllF::FormCreate);
}

void TDisplayAllF::FormCreate(TObject*) {
  ShowValues(this, false);
}

void TDisplayAllF::openBTNClick(TObject*) {
  // Shown before the open and whatever its outcome.
  ShowValues(this, true);
  try {
    selectionFile.openRead();
  } catch (...) {
    ShowFailure(ErrorsSB, FileAction::openFile);
    return;
  }
  // The open starts a new pass from the first record.
  recordNumber = 0;
}

void TDisplayAllF::nextBTNClick(TObject*) {
  // A fresh record for each press: nothing a failed read left in it is ever shown.
  Selection record;
  try {
    selectionFile.readRecord(&record, static_cast<std::int32_t>(sizeof record));
    ++recordNumber;
    const RecordTexts texts = TextsOf(record, recordNumber);
    countEdit->Text = texts.count;
    titleEdit->Text = texts.title;
    ownerEdit->Text = texts.owner;
    yearEdit->Text = texts.year;
    hourEdit->Text = texts.hours;
    minuteEdit->Text = texts.minutes;
    secondEdit->Text = texts.seconds;
    Announce(Spoken(texts, record.getLength()));
  } catch (EndOfFile&) {
    ShowFailure(ErrorsSB, FileAction::next);
    countEdit->Text = "END";
    // The box shows "END" where the record number was.
    Announce("Record number END");
  } catch (...) {
    ShowFailure(ErrorsSB, FileAction::next);
  }
}

void TDisplayAllF::closeBTNClick(TObject*) {
  // Hides the window and ends the modal showing; the pass, the texts and the count stay.
  Close();
}
