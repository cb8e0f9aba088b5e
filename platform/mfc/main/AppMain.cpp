// The entry point of a class-library program: the application object is a static object of
// the program; main hands the command line over and runs it.
#include "afxwin.h"

int main(int argc, char** argv) {
  AfxSetCommandLine(argc, argv);
  return AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
}
