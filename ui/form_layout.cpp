// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "ui/form_layout.h"

#include <utility>

// Builds a form's edits, buttons, labels and status bars from the values the caller gives. Each
// function creates its control with the form as constructor argument, sets the name and bounds,
// then applies the rest and returns the pointer for the form to keep.
TEdit* NewEdit(TForm* form, const char* name, int left, int top, int width, int height,
               int tabOrder, std::optional<TFont> font) {
  auto* edit = new TEdit(form);
  edit->Name = name;
  edit->SetBounds(left, top, width, height);
  if (font) edit->Font = std::move(*font);
  edit->TabOrder = tabOrder;
  return edit;
}

TButton* NewButton(TForm* form, const char* name, const char* caption, int left, int top, int width,
                   int height, TFont font, int tabOrder) {
  auto* button = new TButton(form);
  button->Name = name;
  button->SetBounds(left, top, width, height);
  button->Caption = caption;
  // The font is a required argument here, so it is assigned without a test.
  button->Font = std::move(font);
  button->TabOrder = tabOrder;
  return button;
}

TLabel* NewLabel(TForm* form, const char* name, const char* caption, int left, int top, int width,
                 int height, std::optional<TFont> font, TControl* names) {
  auto* label = new TLabel(form);
  label->Name = name;
  label->SetBounds(left, top, width, height);
  label->Caption = caption;
  if (font) label->Font = std::move(*font);
  // Without a target the caller can set FocusControl later, as TDisplayAllF does for labels it
  // makes before the edits they name.
  if (names != nullptr) label->FocusControl = names;
  return label;
}

TStatusBar* NewStatusBar(TForm* form, const char* name, int left, int top, int width, int height,
                         std::optional<TFont> font) {
  auto* bar = new TStatusBar(form);
  bar->Name = name;
  bar->SetBounds(left, top, width, height);
  if (font) bar->Font = std::move(*font);
  return bar;
}
