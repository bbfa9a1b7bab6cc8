// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

#pragma once
// The widget of a TStatusBar. Internal to the layer.

#include <QLabel>

namespace vcl {

class StatusBarLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // Shows text and tells a screen reader that the bar's name, its text, changed.
  void Show(const QString& text);
};

}  // namespace vcl
