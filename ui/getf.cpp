#include "ui/getf.h"

#include <cstdint>
#include <string>

#include "storage/duration.h"
#include "storage/file_mgr.h"
#include "storage/selection.h"
#include "ui/mainf.h"
#include "ui/status_message.h"

TGetSelectionF* GetSelectionF = nullptr;

namespace {

const TFont kBoldSmall{"MS Sans Serif", 11, fsBold};
const TFont kBoldCaption{"MS Sans Serif", 19, fsBold};
const TFont kBoldColon{"MS Sans Serif", 32, fsBold};

// Controls without a font of their own take the window's.
TEdit* MakeEdit(TForm* form, const char* name, int left, int top, int width, int tabOrder) {
  auto* edit = new TEdit(form);
  edit->Name = name;
  edit->SetBounds(left, top, width, 21);
  edit->TabOrder = tabOrder;
  return edit;
}

TButton* MakeButton(TForm* form, const char* name, const char* caption, int left, int top,
                    int width, int height, const TFont& font, int tabOrder) {
  auto* button = new TButton(form);
  button->Name = name;
  button->SetBounds(left, top, width, height);
  button->Caption = caption;
  button->Font = font;
  button->TabOrder = tabOrder;
  return button;
}

// A label names the edit it stands by for screen readers; the colons name nothing.
TLabel* MakeLabel(TForm* form, const char* name, const char* caption, int left, int top, int width,
                  int height, const TFont* font, TControl* labelled) {
  auto* label = new TLabel(form);
  label->Name = name;
  label->SetBounds(left, top, width, height);
  label->Caption = caption;
  if (font != nullptr) label->Font = *font;
  if (labelled != nullptr) label->FocusControl = labelled;
  return label;
}

}  // namespace

TGetSelectionF::TGetSelectionF(TComponent* Owner) : TForm(Owner) {
  Name = "GetSelectionF";
  Caption = "Get the happy, feel - nice data!";
  Left = 215;
  Top = 156;
  ClientWidth = 423;  // 431 x 256 outside the frame
  ClientHeight = 229;
  Font = TFont{"MS Sans Serif", 11};

  titleEdit = MakeEdit(this, "titleEdit", 16, 40, 121, 0);
  ownerEdit = MakeEdit(this, "ownerEdit", 16, 96, 121, 1);
  yearEdit = MakeEdit(this, "yearEdit", 16, 152, 121, 2);
  hourEdit = MakeEdit(this, "hourEdit", 152, 40, 41, 3);
  minuteEdit = MakeEdit(this, "minuteEdit", 216, 40, 41, 4);
  secondEdit = MakeEdit(this, "secondEdit", 280, 40, 41, 5);
  Button1 = MakeButton(this, "Button1", "SUBMIT", 160, 152, 75, 25, kBoldSmall, 6);
  Button2 = MakeButton(this, "Button2", "COUNT", 248, 152, 75, 25, kBoldSmall, 7);
  CloseBTN = MakeButton(this, "CloseBTN", "CLOSE", 344, 40, 73, 137,
                        TFont{"MS Sans Serif", 16, fsBold}, 8);
  countEdit = MakeEdit(this, "countEdit", 288, 96, 33, 10);

  Label1 = MakeLabel(this, "Label1", "TITLE:", 16, 16, 63, 24, &kBoldCaption, titleEdit);
  Label2 = MakeLabel(this, "Label2", "OWNER:", 16, 72, 85, 24, &kBoldCaption, ownerEdit);
  Label8 = MakeLabel(this, "Label8", "YEAR MADE:", 16, 128, 127, 24, &kBoldCaption, yearEdit);
  Label4 = MakeLabel(this, "Label4", "Hours:", 152, 24, 31, 13, nullptr, hourEdit);
  Label5 = MakeLabel(this, "Label5", "Minutes", 216, 24, 37, 13, nullptr, minuteEdit);
  Label6 = MakeLabel(this, "Label6", "Seconds:", 280, 24, 45, 13, nullptr, secondEdit);
  Label3 = MakeLabel(this, "Label3", ":", 200, 32, 11, 37, &kBoldColon, nullptr);
  Label9 = MakeLabel(this, "Label9", ":", 264, 32, 11, 37, &kBoldColon, nullptr);
  const TFont countFont{"MS Sans Serif", 16, fsBold | fsItalic};
  Label7 = MakeLabel(this, "Label7", "Video Count:", 152, 96, 114, 20, &countFont, countEdit);

  ErrorsSB = new TStatusBar(this);
  ErrorsSB->Name = "ErrorsSB";
  ErrorsSB->SetBounds(0, 192, 423, 37);
  ErrorsSB->Font = TFont{"Times New Roman", 24, fsBold, clLime};

  Button1->OnClick = TNotifyEvent(this, &TGetSelectionF::Button1Click);
  Button2->OnClick = TNotifyEvent(this, &TGetSelectionF::Button2Click);
  CloseBTN->OnClick = TNotifyEvent(this, &TGetSelectionF::CloseBTNClick);
}

void TGetSelectionF::Button1Click(TObject*) {
  TEdit* const data[] = {titleEdit, ownerEdit, yearEdit, hourEdit, minuteEdit, secondEdit};
  // Only a box with nothing in it is missing: blanks count as typed.
  for (TEdit* edit : data) {
    if (edit->Text().IsEmpty()) {
      ShowStatus(ErrorsSB, "All data must be entered to Submit!");
      return;
    }
  }

  Selection record;
  // set() upper-cases what it is given in place; the boxes keep what was typed.
  std::string title = titleEdit->Text().str();
  std::string owner = ownerEdit->Text().str();
  // Unguarded: text that is no integer goes to the application's error display, and the first
  // bad box in this order is the one reported.
  const std::int32_t year = StrToInt(yearEdit->Text);
  const std::int32_t hours = StrToInt(hourEdit->Text);
  const std::int32_t minutes = StrToInt(minuteEdit->Text);
  const std::int32_t seconds = StrToInt(secondEdit->Text);
  record.set(title.data(), owner.data(), Duration(hours, minutes, seconds), year);

  try {
    selectionFile.openWrite();
    selectionFile.writeRecord(&record, static_cast<std::int32_t>(sizeof record), -1);
    selectionFile.closeWrite();
  } catch (FileNameUnset&) {
    ShowStatus(ErrorsSB, "File Name is unset!");
    return;
  } catch (OpenWriteError&) {
    ShowStatus(ErrorsSB, "Error opening file for writing!");
    return;
  } catch (...) {
    ShowStatus(ErrorsSB, "Default file error!");
    return;
  }
  for (TEdit* edit : data) edit->Text = "";
}

void TGetSelectionF::Button2Click(TObject*) {
  try {
    countEdit->Text = IntToStr(selectionFile.recordCount());
  } catch (FileNameUnset&) {
    ShowStatus(ErrorsSB, "File Name is unset!");
  } catch (OpenReadError&) {
    ShowStatus(ErrorsSB, "Error opening for reading");
  } catch (...) {
    // Any other failure leaves the last count standing, without a word.
  }
}

void TGetSelectionF::CloseBTNClick(TObject*) {
  Close();
  ErrorsSB->SimplePanel = false;  // the text stays, unseen, until the next message
}
