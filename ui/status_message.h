// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// How every window reports the outcome of a failed action.
#pragma once

#include "vcl/vcl.h"

// Shows `text` across `bar` in place of what it showed (never the old text in the new mode), and
// has a screen reader speak it, also when it is the message already shown. It stands until the
// next message: a later success leaves it.
inline void ShowStatus(TStatusBar* bar, const char* text) {
  bar->SimpleText = text;
  bar->SimplePanel = true;
  bar->Announce();
}
