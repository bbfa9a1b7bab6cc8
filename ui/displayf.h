#pragma once
// The browse window: shows the stored videos one by one from the first.

#include "vcl/vcl.h"

class TDisplayAllF : public TForm {
 public:
  explicit TDisplayAllF(TComponent* Owner);
};

extern TDisplayAllF* DisplayAllF;
