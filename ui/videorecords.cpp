// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// The program: creates the three windows, the main one first, and runs until it is quit.
#include <csignal>

#include "ui/displayf.h"
#include "ui/getf.h"
#include "ui/mainf.h"
#include "vcl/vcl.h"
#include "vcl/winmain.h"

const TProgramAbout ProgramAbout{
    "video-records", VR_VERSION,
    "Keeps records of a personal video collection: name a data file, enter videos one at a time,\n"
    "count them and page through them from the first."};

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A file-size limit makes a write fail (EFBIG) like a full disk, reported as any write error,
  // instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    Application->Initialize();
    Application->SetTitle("Video Records");
    Application->SetIcon(":/icons/icon");
    Application->SetDesktopFileName(VR_DESKTOP_ID);
    Application->CreateForm(MainForm);
    Application->CreateForm(GetSelectionF);
    Application->CreateForm(DisplayAllF);
    Application->Run();
  } catch (Exception& exception) {
    Application->ShowException(&exception);
  }
  return 0;
}
