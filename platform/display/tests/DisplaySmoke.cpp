// A window on the display for the display test: it paints a coloured band and the text it was
// typed, takes clicks, and prints what it received when it is closed from the window manager.
#include <cstdio>
#include <string>

#include "WinGdi.h"
#include "windows.h"

namespace {

std::string g_typed;
int g_clicks = 0;
int g_sysCloses = 0;
int g_closes = 0;

LRESULT CALLBACK SmokeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      if (wParam >= 0x20) {
        wchar_t unused = 0;
        (void)unused;
        char16_t unit[3] = {static_cast<char16_t>(wParam), 0, 0};
        char text[8] = {};
        WideCharToMultiByte(CP_UTF8, 0, unit, 1, text, sizeof(text), nullptr, nullptr);
        g_typed += text;
      } else if (wParam == '\r') {
        g_typed += "<enter>";
      }
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      ++g_clicks;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      HBRUSH band = CreateSolidBrush(RGB(200, 30, 30));
      RECT top = {0, 0, client.right, 60};
      FillRect(dc, &top, band);
      DeleteObject(band);
      SetBkMode(dc, TRANSPARENT);
      std::string text = "输入: " + g_typed;
      RECT line = {10, 80, client.right, 120};
      DrawTextA(dc, text.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE);
      EndPaint(window, &paint);
      return 0;
    }
    // The window manager's close comes as SC_CLOSE; the default handling makes it WM_CLOSE,
    // whose default handling destroys the window. Both steps are counted.
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) ++g_sysCloses;
      break;
    case WM_CLOSE: ++g_closes; break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = SmokeProc;
  wc.lpszClassName = "DisplaySmoke";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "DisplaySmoke", "显示测试", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 200,
                                nullptr, nullptr, nullptr, nullptr);
  if (!window) return 2;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  std::printf("typed=%s clicks=%d sysclose=%d close=%d\n", g_typed.c_str(), g_clicks, g_sysCloses, g_closes);
  return 0;
}
