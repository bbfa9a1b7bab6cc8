// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT

// The status-bar texts a window shows for a failed action, in one place: which failure of the
// file manager each action names, and with which words, and the two refusals made before the
// file manager is asked (a name too long, an empty box).
#pragma once

#include "vcl/vcl.h"

// The actions that call the file manager.
enum class FileAction {
  setFileName,  // the main window's "&Set File Name"
  submit,       // the entry window's SUBMIT
  count,        // the entry window's COUNT
  openFile,     // the browse window's OPEN FILE
  next,         // the browse window's NEXT
};

// "&Set File Name" with a name longer than the file manager takes: refused whole, never cut.
inline constexpr const char* kFileNameTooLong = "File Name is too long!";

// SUBMIT with an empty box: the entry rules' EntryFault::missing.
inline constexpr const char* kEntryIncomplete = "All data must be entered to Submit!";

// The text for the failure being handled, to be called in a catch block: the action's own text
// for the failures it names, "Default file error!" for any other, or nullptr where the action
// says nothing (COUNT, but for the failures it names).
const char* FailureText(FileAction action);

// Shows FailureText by ShowStatus, when there is one.
void ShowFailure(TStatusBar* bar, FileAction action);
