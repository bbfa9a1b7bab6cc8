#pragma once
// The browse window: opens the bound file and shows the stored videos one by one from the first,
// each with its place in the file.

#include <cstdint>

#include "storage/selection.h"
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

// What the window shows for one record read from a file, whatever its bytes: each text field up
// to its first zero byte and never past its width, the numbers in signed decimal as stored.
struct RecordTexts {
  AnsiString count;
  AnsiString title;
  AnsiString owner;
  AnsiString year;
  AnsiString hours;
  AnsiString minutes;
  AnsiString seconds;
};

// `number` is the record's place in the file, counting from 1.
RecordTexts TextsOf(const Selection& record, std::int32_t number);
