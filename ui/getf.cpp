#include "ui/getf.h"

TGetSelectionF* GetSelectionF = nullptr;

TGetSelectionF::TGetSelectionF(TComponent* Owner) : TForm(Owner) {
  Name = "GetSelectionF";
  Caption = "Get the happy, feel - nice data!";
  Left = 215;
  Top = 156;
  ClientWidth = 423;  // 431 x 256 outside the frame
  ClientHeight = 229;
  Font = TFont{"MS Sans Serif", 11};
}
