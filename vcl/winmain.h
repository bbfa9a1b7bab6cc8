// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#pragma once
// The program's entry point. The layer's main reads the command line, makes the application
// runtime, calls WinMain and returns its result; the program defines WinMain and ProgramAbout.
// WinMain's arguments carry nothing here.

#define WINAPI

using HINSTANCE = struct HINSTANCE__*;
using LPSTR = char*;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// What the program tells of itself on the command line. Name is also the class of its windows
// on X11, whatever name the program was started by.
struct TProgramAbout {
  const char* Name;
  const char* Version;
  const char* Description;
};
extern const TProgramAbout ProgramAbout;
