#pragma once
// The entry window: stores videos in the bound file and counts them.

#include "vcl/vcl.h"

class TGetSelectionF : public TForm {
 public:
  explicit TGetSelectionF(TComponent* Owner);
};

extern TGetSelectionF* GetSelectionF;
