// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Controls placed as a window's layout table gives them: a name (also what tests and screen
// readers find them by), bounds in client pixels at 96 dpi, and what the table sets beyond that.
// A control given no font takes its window's. The window owns every control made here.
#pragma once

#include <optional>

#include "vcl/vcl.h"

TEdit* NewEdit(TForm* form, const char* name, int left, int top, int width, int height,
               int tabOrder, std::optional<TFont> font = std::nullopt);

TButton* NewButton(TForm* form, const char* name, const char* caption, int left, int top, int width,
                   int height, TFont font, int tabOrder);

// `names` is the edit the label stands by, announced by its caption.
TLabel* NewLabel(TForm* form, const char* name, const char* caption, int left, int top, int width,
                 int height, std::optional<TFont> font = std::nullopt, TControl* names = nullptr);

TStatusBar* NewStatusBar(TForm* form, const char* name, int left, int top, int width, int height,
                         std::optional<TFont> font = std::nullopt);
