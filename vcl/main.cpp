#include "vcl/forms.h"
#include "vcl/winmain.h"

int main(int argc, char** argv) {
  TApplicationRuntime runtime(argc, argv);
  char noCommandLine[] = "";
  return WinMain(nullptr, nullptr, noCommandLine, 1);
}
