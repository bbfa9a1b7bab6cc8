// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// A window's source that reaches for Qt directly. It must not compile against what ui_forms
// offers: the windows are written against the layer alone.
#include <QWidget>

#include "vcl/vcl.h"

int QtIncludeProbe() {
  return static_cast<int>(sizeof(QWidget));
}
