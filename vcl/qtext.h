// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// Between the layer's byte strings and Qt's text. Internal to the layer.

#include <QString>

#include "vcl/sysutils.h"

namespace vcl {

// By displayText: UTF-8 when the bytes are valid UTF-8, else each byte as its Latin-1 character,
// so that text from elsewhere is shown as the bytes it holds, never as replacement marks.
QString ToQString(const AnsiString& text);
AnsiString FromQString(const QString& text);

}  // namespace vcl
