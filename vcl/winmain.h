#pragma once
// The program's entry point. The layer's main makes the application runtime, calls WinMain and
// returns its result; the program defines WinMain. Its arguments carry nothing here.

#define WINAPI

using HINSTANCE = struct HINSTANCE__*;
using LPSTR = char*;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);
