// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// How every window reports the outcome of a failed action.
#pragma once

#include "vcl/vcl.h"

// The text goes in first, then the bar switches to showing that one text across its width, so
// the previous message is never shown in the new mode. A later success leaves it standing. A
// screen reader speaks it as it appears, also when it is the message already shown.
inline void ShowStatus(TStatusBar* bar, const char* text) {
  bar->SimpleText = text;
  bar->SimplePanel = true;
  bar->Announce();
}
