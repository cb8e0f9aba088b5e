#include "SkinImages.h"

#include "gdiplus.h"
#include "windows.h"

void GdiplusInit() {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
}

Gdiplus::Image* LoadGdiplusImage(std::string path) {
  // One buffer for every call: the user-interface thread is the only caller.
  static WCHAR wide[1024];
  int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 1023);
  if (n <= 0) wide[0] = 0;
  wide[1023] = 0;
  return new Gdiplus::Image(wide);
}
