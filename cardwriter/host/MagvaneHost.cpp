// Loads the card-writer library and calls its export, as a program of the system would.
//   magvane_host [--library PATH] [--auto] DIGITS
// --auto stands in for the operator: it reads the card back once it is written, accepts it once
// it is verified, and gives up on the first failure. Without it the dialog needs a display. The
// exit code is 0 when WriteTrack returned TRUE, 1 when it returned FALSE, 2 when the library
// could not be used.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PathMap.h"
#include "resource.h"
#include "windows.h"
#include "winlayer/Hooks.h"

namespace {

using WriteTrackFunction = BOOL(WINAPI*)(const char*);

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder = winlayer::MapPath(path);
  return folder.substr(0, folder.find_last_of('/') + 1);
}

bool Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (!button || !IsWindowEnabled(button)) return false;
  SendMessageA(button, BM_CLICK, 0, 0);
  return true;
}

void ActAsOperator(HWND dialog, winlayer::ModalEvent) {
  static std::string shown;
  char status[256] = {};
  GetDlgItemTextA(dialog, IDC_STATUS_TEXT, status, sizeof(status));
  if (shown != status) {
    shown = status;
    std::printf("%s\n", status);
    std::fflush(stdout);
  }
  if (Press(dialog, IDC_READBACK) || Press(dialog, IDOK)) return;
  Press(dialog, IDCANCEL);
}

}  // namespace

int main(int argc, char** argv) {
  std::string library = ProgramFolder() + "Magvane.so";
  const char* digits = nullptr;
  bool automatic = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
      library = argv[++i];
    } else if (std::strcmp(argv[i], "--auto") == 0) {
      automatic = true;
    } else {
      digits = argv[i];
    }
  }
  if (!digits) {
    std::fprintf(stderr, "usage: magvane_host [--library PATH] [--auto] DIGITS\n");
    return 2;
  }
  if (!automatic && !std::getenv("DISPLAY")) {
    // Nobody could press a button of the dialog: it would wait for ever.
    std::fprintf(stderr, "magvane_host: no display to show the dialog on; use --auto\n");
    return 2;
  }
  HMODULE module = LoadLibraryA(library.c_str());
  FARPROC entry = module ? GetProcAddress(module, "WriteTrack") : nullptr;
  auto writeTrack = reinterpret_cast<WriteTrackFunction>(reinterpret_cast<void*>(entry));
  if (!writeTrack) {
    std::fprintf(stderr, "magvane_host: cannot use %s\n", library.c_str());
    return 2;
  }
  if (automatic) winlayer::SetModalHook(ActAsOperator);
  const BOOL written = writeTrack(digits);
  winlayer::SetModalHook(nullptr);
  std::printf("WriteTrack: %s\n", written ? "TRUE" : "FALSE");
  FreeLibrary(module);
  return written ? 0 : 1;
}
