#include "ui/displayf.h"

TDisplayAllF* DisplayAllF = nullptr;

TDisplayAllF::TDisplayAllF(TComponent* Owner) : TForm(Owner) {
  Name = "DisplayAllF";
  Caption = "Display the super feel - nice data!";
  Left = 205;
  Top = 101;
  ClientWidth = 563;  // 571 x 297 outside the frame
  ClientHeight = 270;
  Font = TFont{"MS Sans Serif", 11};
}
