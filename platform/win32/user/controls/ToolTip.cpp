// Tooltips: a popup that holds tools (a window, or a rectangle of one, with a text) and shows
// the text of the tool under the mouse as the owner relays its mouse messages. The tip shows at
// once (the usual delay is left out); it goes when a button is pressed, when the pointer is no
// longer over its tool (looked at every 100 ms, since the owner relays only what reaches the tool)
// and after the pop time, and a popped tip comes back only after the pointer left its tool.
#include <algorithm>
#include <cstring>
#include <vector>

#include "WinGdi.h"
#include "commctrl.h"
#include "winlayer/CommonControlProcs.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace controls {
namespace {

// Keeps a list of tools and moves one popup between them. The owner sends its mouse messages
// through TTM_RELAYEVENT; Relay finds the tool under the pointer, Show fills, places and times the
// popup, and Hide takes it down. Two timers drive the rest through OnTimer: one watches whether
// the pointer has left, the other ends the display time. The fields shown and popped are indexes
// into the tool list and decide which timer must stay alive, so changes to the list have to adjust
// both.
struct Tool {
  UINT flags = 0;
  HWND window = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::string text;
  LPARAM data = 0;
};

struct ToolTipState {
  std::vector<Tool> tools;
  bool active = true;
  int maxWidth = -1;
  // Milliseconds, indexed by the TTDT_ constants: automatic, reshow, autopop, initial. Show reads
  // only the autopop entry.
  int delays[4] = {500, 100, 5000, 500};
  int shown = -1;   // index of the tool whose tip is up
  int popped = -1;  // the tool whose tip went at its pop time, while the pointer stays on it
};

constexpr UINT_PTR kCheckTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT kCheckMs = 100;

std::shared_ptr<ToolTipState> StateOf(HWND window) { return WindowSlotAs<ToolTipState>(window, WindowSlot::Control); }

// A tool is identified by its window and id together, so the same id may be used under different
// windows. A null info gives -1, which lets callers test the index before they touch info.
int FindTool(const ToolTipState& s, const TOOLINFOA* info) {
  if (!info) return -1;
  for (size_t i = 0; i < s.tools.size(); ++i)
    if (s.tools[i].window == info->hwnd && s.tools[i].id == info->uId) return static_cast<int>(i);
  return -1;
}

std::string TextOf(const TOOLINFOA& info) {
  // Callback and resource texts count as empty, and Relay does not show a tool with an empty text.
  if (!info.lpszText || info.lpszText == LPSTR_TEXTCALLBACKA || IS_INTRESOURCE(info.lpszText)) return {};
  return info.lpszText;
}

// The tool's area in its window's client coordinates.
RECT AreaOf(const Tool& tool) {
  // With TTF_IDISHWND the id is itself a window handle, and its present rectangle is used instead
  // of the stored one, so the area follows that window when it moves.
  if (!(tool.flags & TTF_IDISHWND)) return tool.rect;
  RECT r{};
  HWND subject = reinterpret_cast<HWND>(tool.id);
  GetWindowRect(subject, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(tool.window, &corners[0]);
  ScreenToClient(tool.window, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool IsButtonMessage(UINT message) {
  // The range takes in releases and double-clicks as well as presses. The vertical wheel lies
  // inside it and is left out, so scrolling keeps the tip.
  return message >= WM_LBUTTONDOWN && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL;
}

bool CursorOver(const Tool& tool) {
  if (!IsWindowVisible(tool.window)) return false;
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  ScreenToClient(tool.window, &cursor);
  RECT area = AreaOf(tool);
  return PtInRect(&area, cursor) != FALSE;
}

void Hide(HWND tip, ToolTipState& s) {
  s.shown = -1;
  KillTimer(tip, kPopTimer);
  // While a popped tool is remembered the check timer must go on, since it is what notices that
  // the pointer has left and clears the mark.
  if (s.popped < 0) KillTimer(tip, kCheckTimer);
  ShowWindow(tip, SW_HIDE);
}

void Show(HWND tip, ToolTipState& s, int index, POINT screen) {
  // Mouse moves over the same tool end here; otherwise each one would move the tip and start its
  // display time again.
  if (s.shown == index && IsWindowVisible(tip)) return;
  s.shown = index;
  s.popped = -1;
  const std::string& text = s.tools[index].text;
  // The window's own text carries the tip to Paint, which reads it back from there.
  SetWindowTextA(tip, text.c_str());
  SIZE extent = MeasureText(tip, text);
  // The extra 8 and 6 pixels are the margins of 4 at each side and 3 above and below that Paint
  // takes off again.
  int width = extent.cx + 8;
  if (s.maxWidth > 0) width = std::min(width, s.maxWidth);
  // SWP_NOACTIVATE keeps the focus where it is while the tip comes up.
  SetWindowPos(tip, HWND_TOPMOST, screen.x, screen.y + 20, width, extent.cy + 6, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetTimer(tip, kCheckTimer, kCheckMs, nullptr);
  // A pop time of 0 sets no timer, and the tip then stays until something else hides it.
  if (s.delays[TTDT_AUTOPOP] > 0) SetTimer(tip, kPopTimer, static_cast<UINT>(s.delays[TTDT_AUTOPOP]), nullptr);
}

void OnTimer(HWND tip, ToolTipState& s, UINT_PTR id) {
  if (id == kPopTimer) {
    int tool = s.shown;
    KillTimer(tip, kPopTimer);
    if (tool < 0) return;
    // Set before Hide, which would otherwise stop the check timer.
    s.popped = tool;
    Hide(tip, s);
    return;
  }
  if (id != kCheckTimer) return;
  // After a pop no tip is up, so the popped tool is the one watched until the pointer leaves it.
  int tool = s.shown >= 0 ? s.shown : s.popped;
  if (tool >= 0 && tool < static_cast<int>(s.tools.size()) && CursorOver(s.tools[tool])) return;
  s.popped = -1;
  Hide(tip, s);
}

void Relay(HWND tip, const MSG* msg) {
  auto s = StateOf(tip);
  if (!s || !msg) return;
  if (msg->message != WM_MOUSEMOVE) {
    if (IsButtonMessage(msg->message)) Hide(tip, *s);
    return;
  }
  if (!s->active) return;
  // The position is relative to the window that got the message. It goes by way of screen
  // coordinates, so it can be compared with tools that belong to other windows.
  POINT pt{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  POINT screen = pt;
  ClientToScreen(msg->hwnd, &screen);
  for (size_t i = 0; i < s->tools.size(); ++i) {
    const Tool& tool = s->tools[i];
    POINT local = screen;
    ScreenToClient(tool.window, &local);
    RECT area = AreaOf(tool);
    // Accepts messages from the tool's window, from a descendant of it or from the window the id
    // names. The first match in list order wins where tools overlap.
    if ((msg->hwnd == tool.window || IsChild(tool.window, msg->hwnd) ||
         ((tool.flags & TTF_IDISHWND) && msg->hwnd == reinterpret_cast<HWND>(tool.id))) &&
        PtInRect(&area, local)) {
      // A tool that matches without showing still ends the search. If the tip of another tool is
      // up at that moment, the check timer takes it down.
      if (!tool.text.empty() && s->popped != static_cast<int>(i)) Show(tip, *s, static_cast<int>(i), screen);
      return;
    }
  }
  // No tool lies under the pointer, so the popped mark is cleared before Hide, and Hide then stops
  // the check timer as well.
  s->popped = -1;
  Hide(tip, *s);
}

void Paint(HWND tip) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(tip, &ps);
  if (!hdc) return;
  RECT client{};
  GetClientRect(tip, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
  char text[1024] = {0};
  GetWindowTextA(tip, text, sizeof(text));
  HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
  RECT box = client;
  InflateRect(&box, -4, -3);
  DrawTextA(hdc, text, -1, &box, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
  SelectObject(hdc, old);
  EndPaint(tip, &ps);
}

}  // namespace

LRESULT CALLBACK ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto s = StateOf(window);
  if (!s && message != WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowSlot(window, WindowSlot::Control, std::make_shared<ToolTipState>());
      return TRUE;
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: return 1;
    case TTM_ACTIVATE:
      s->active = wParam != 0;
      if (!s->active) Hide(window, *s);
      return 0;
    case TTM_SETDELAYTIME: {
      // Read as a signed 16-bit value, so that a negative time can ask for the default.
      int value = static_cast<short>(LOWORD(lParam));
      if (wParam == TTDT_AUTOMATIC) {
        if (value < 0) value = 500;  // back to the defaults
        s->delays[TTDT_AUTOMATIC] = s->delays[TTDT_INITIAL] = value;
        // Derived times keep the proportions of the defaults: 500 gives 100 for reshow and 5000
        // for the pop time.
        s->delays[TTDT_RESHOW] = value / 5;
        s->delays[TTDT_AUTOPOP] = value * 10;
      } else if (wParam <= TTDT_INITIAL) {
        const int defaults[4] = {500, 100, 5000, 500};
        s->delays[wParam] = value < 0 ? defaults[wParam] : value;
      }
      return 0;
    }
    case WM_TIMER: OnTimer(window, *s, wParam); return 0;
    case TTM_ADDTOOLA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!info || !info->hwnd) return FALSE;
      Tool tool;
      tool.flags = info->uFlags;
      tool.window = info->hwnd;
      tool.id = info->uId;
      tool.rect = info->rect;
      tool.text = TextOf(*info);
      tool.data = info->lParam;
      int existing = FindTool(*s, info);
      // Adding a known tool replaces it in place, so shown and popped keep pointing at the right
      // entries.
      if (existing >= 0) s->tools[existing] = tool;
      else s->tools.push_back(tool);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      int index = FindTool(*s, reinterpret_cast<const TOOLINFOA*>(lParam));
      if (index < 0) return 0;
      if (s->popped == index) s->popped = -1;
      if (s->shown == index) Hide(window, *s);
      s->tools.erase(s->tools.begin() + index);
      // Later tools move down one place: with tool 3 shown, deleting tool 1 makes it tool 2.
      if (s->shown > index) --s->shown;
      if (s->popped > index) --s->popped;
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      int index = FindTool(*s, info);
      if (index >= 0) s->tools[index].rect = info->rect;
      return 0;
    }
    case TTM_RELAYEVENT: Relay(window, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_GETTOOLINFOA: {
      auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
      int index = FindTool(*s, info);
      if (index < 0) return FALSE;
      const Tool& tool = s->tools[index];
      info->uFlags = tool.flags;
      info->rect = tool.rect;
      info->lParam = tool.data;
      if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(info->lpszText))
        std::strcpy(info->lpszText, tool.text.substr(0, 79).c_str());
      return TRUE;
    }
    case TTM_GETTEXTA: {
      auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
      int index = FindTool(*s, info);
      if (index < 0 || !info->lpszText || wParam == 0) return 0;
      // wParam counts the terminating zero, so a size of 10 yields at most nine characters, and
      // the return value leaves the zero out.
      size_t n = std::min<size_t>(s->tools[index].text.size(), wParam - 1);
      std::memcpy(info->lpszText, s->tools[index].text.data(), n);
      info->lpszText[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case TTM_UPDATETIPTEXTA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      int index = FindTool(*s, info);
      if (index < 0) return 0;
      s->tools[index].text = TextOf(*info);
      if (s->shown == index) SetWindowTextA(window, s->tools[index].text.c_str());
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
    case TTM_SETMAXTIPWIDTH: {
      int previous = s->maxWidth;
      s->maxWidth = static_cast<int>(lParam);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH: return s->maxWidth;
    case TTM_POP: Hide(window, *s); return 0;
    case TTM_UPDATE: InvalidateRect(window, nullptr, TRUE); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
