// Tixaro.exe: the launcher's program entry.
#include "afxwin.h"

int main(int argc, char** argv) {
  AfxSetCommandLine(argc, argv);
  return AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}
