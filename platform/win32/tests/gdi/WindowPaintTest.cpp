// Painting windows: the messages BeginPaint and PaintWindowNow send, update-rectangle clipping,
// window DCs over the top-level surface, and PNG snapshots of what an operator would see.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <winlayer/Hooks.h>
#include <winlayer/Painting.h>
#include <winlayer/WindowTable.h>

#include "MemoryCanvas.h"

namespace {

const COLORREF kFrameColor = RGB(0xE2, 0xE6, 0xE7);  // the main view's background
const COLORREF kPanelBorder = RGB(0xA0, 0xA0, 0xA0);
const COLORREF kChildColor = RGB(40, 90, 200);

struct Event {
  HWND window;
  UINT message;
  RECT paint;
  BOOL erase;
};
std::vector<Event> g_events;
COLORREF g_paintFill = CLR_INVALID;  // when set, the frame's WM_PAINT fills its client with it

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) g_events.push_back({window, message, {}, FALSE});
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  g_events.push_back({window, WM_PAINT, ps.rcPaint, ps.fErase});
  RECT client;
  GetClientRect(window, &client);
  if (g_paintFill != CLR_INVALID) {
    HBRUSH fill = CreateSolidBrush(g_paintFill);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
  } else {
    // A login-style panel: white rounded rectangle with a grey frame and a caption in it.
    HPEN pen = CreatePen(PS_INSIDEFRAME, 1, kPanelBorder);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    RoundRect(dc, 10, 10, 190, 50, 10, 10);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT text{10, 10, 190, 50};
    DrawTextA(dc, "\xE7\x99\xBB\xE5\xBD\x95 Login", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  EndPaint(window, &ps);
  return 0;
}

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) g_events.push_back({window, message, {}, FALSE});
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  g_events.push_back({window, WM_PAINT, ps.rcPaint, ps.fErase});
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 4, 4, "\xE5\xAD\x90\xE7\xAA\x97\xE5\x8F\xA3", 9);  // 子窗口
  EndPaint(window, &ps);
  return 0;
}

class WindowPaintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    frameBrush_ = CreateSolidBrush(kFrameColor);
    childBrush_ = CreateSolidBrush(kChildColor);
    WNDCLASSA frame{};
    frame.lpfnWndProc = FrameProc;
    frame.hbrBackground = frameBrush_;
    frame.lpszClassName = "GdiTestFrame";
    RegisterClassA(&frame);
    WNDCLASSA child{};
    child.lpfnWndProc = ChildProc;
    child.hbrBackground = childBrush_;
    child.lpszClassName = "GdiTestChild";
    RegisterClassA(&child);
  }
  static void TearDownTestSuite() {
    UnregisterClassA("GdiTestFrame", nullptr);
    UnregisterClassA("GdiTestChild", nullptr);
    DeleteObject(frameBrush_);
    DeleteObject(childBrush_);
  }
  void SetUp() override {
    g_events.clear();
    g_paintFill = CLR_INVALID;
    frame_ = CreateWindowExA(0, "GdiTestFrame", "Frame", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120, nullptr,
                             nullptr, nullptr, nullptr);
    child_ = CreateWindowExA(0, "GdiTestChild", "", WS_CHILD | WS_VISIBLE, 20, 60, 100, 40, frame_,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    ASSERT_NE(child_, nullptr);
    winlayer::PumpPending();
    g_events.clear();
  }
  void TearDown() override {
    DestroyWindow(frame_);
    winlayer::PumpPending();
  }
  // Copies what the frame's surface holds now (no painting) through a window DC.
  void Capture() {
    HDC window = GetDC(frame_);
    MemoryCanvas copy(200, 120);
    BitBlt(copy.dc(), 0, 0, 200, 120, window, 0, 0, SRCCOPY);
    ReleaseDC(frame_, window);
    pixels_.assign(200 * 120, 0);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) pixels_[y * 200 + x] = copy.At(x, y);
  }
  COLORREF Pixel(int x, int y) const { return pixels_[y * 200 + x]; }
  static COLORREF PngPixel(const std::string& path, int x, int y) {
    HBITMAP bitmap = winlayer::LoadBitmapFile(path);
    if (!bitmap) return CLR_INVALID;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return color;
  }

  static HBRUSH frameBrush_;
  static HBRUSH childBrush_;
  HWND frame_ = nullptr;
  HWND child_ = nullptr;
  std::vector<COLORREF> pixels_;
};

HBRUSH WindowPaintTest::frameBrush_ = nullptr;
HBRUSH WindowPaintTest::childBrush_ = nullptr;

TEST_F(WindowPaintTest, PaintWindowNowErasesAndPaintsTheWindowThenItsChildren) {
  ASSERT_TRUE(winlayer::PaintWindowNow(frame_));
  ASSERT_EQ(g_events.size(), 4u);
  const UINT expected[] = {WM_ERASEBKGND, WM_PAINT, WM_ERASEBKGND, WM_PAINT};
  const HWND windows[] = {frame_, frame_, child_, child_};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g_events[i].message, expected[i]) << i;
    EXPECT_EQ(g_events[i].window, windows[i]) << i;
  }
  // The class brushes erased, so BeginPaint reports nothing left to erase.
  EXPECT_FALSE(g_events[1].erase);
  EXPECT_EQ(g_events[1].paint.right, 200);
  EXPECT_EQ(g_events[1].paint.bottom, 120);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(frame_, &update, FALSE));
  Capture();
  EXPECT_EQ(Pixel(2, 2), kFrameColor);
  EXPECT_EQ(Pixel(10, 30), kPanelBorder);
  EXPECT_EQ(Pixel(10, 10), kFrameColor);  // the rounded corner
  EXPECT_EQ(Pixel(100, 15), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(110, 95), kChildColor);  // the child covers the frame
  EXPECT_EQ(Pixel(121, 95), kFrameColor);
}

TEST_F(WindowPaintTest, BeginPaintClipsToTheUpdateRectangleAndValidates) {
  winlayer::PaintWindowNow(frame_);
  g_events.clear();
  g_paintFill = RGB(255, 0, 0);
  RECT part{0, 0, 10, 8};
  InvalidateRect(frame_, &part, FALSE);
  UpdateWindow(frame_);
  ASSERT_EQ(g_events.size(), 1u);  // no erase was asked for
  EXPECT_EQ(g_events[0].message, UINT(WM_PAINT));
  EXPECT_EQ(g_events[0].paint.right, 10);
  EXPECT_EQ(g_events[0].paint.bottom, 8);
  Capture();
  EXPECT_EQ(Pixel(9, 7), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(10, 7), kFrameColor);
  EXPECT_EQ(Pixel(9, 8), kFrameColor);
  // Validated: the queue has no paint left for the window.
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, frame_, WM_PAINT, WM_PAINT, PM_REMOVE));
  // Invalidating with erase sends WM_ERASEBKGND from BeginPaint, through the message loop too;
  // the frame paints over its child (no WS_CLIPCHILDREN), so the child is painted after it.
  g_events.clear();
  InvalidateRect(frame_, nullptr, TRUE);
  winlayer::PumpPending();
  ASSERT_EQ(g_events.size(), 4u);
  EXPECT_EQ(g_events[0].message, UINT(WM_ERASEBKGND));
  EXPECT_EQ(g_events[1].message, UINT(WM_PAINT));
  EXPECT_EQ(g_events[1].window, frame_);
  EXPECT_EQ(g_events[3].message, UINT(WM_PAINT));
  EXPECT_EQ(g_events[3].window, child_);
}

// What the queue paints is all there is (the screen shows the surface as it is): every window
// whose pixels were drawn over is painted again, in an order that leaves each on top of its parent.
TEST_F(WindowPaintTest, TheQueuePaintsWhatWasDrawnOverAndNothingElse) {
  winlayer::PaintWindowNow(frame_);
  g_paintFill = RGB(255, 0, 0);
  struct Case {
    const char* what;
    std::function<void()> change;
    COLORREF atChild;   // a pixel inside the child's rectangle
    size_t paints;      // WM_PAINT messages handled
  } cases[] = {
      // A child invalidated before its parent is still painted after it.
      {"child then frame", [&] { InvalidateRect(child_, nullptr, TRUE); InvalidateRect(frame_, nullptr, TRUE); },
       kChildColor, 2},
      // Only the part of the frame that lies beside the child: the child keeps its pixels.
      {"frame beside the child", [&] { RECT r{0, 0, 200, 50}; InvalidateRect(frame_, &r, TRUE); }, kChildColor, 1},
      // Hiding the child uncovers the frame under it; the hidden child draws nothing any more.
      {"child hidden", [&] { ShowWindow(child_, SW_HIDE); InvalidateRect(child_, nullptr, TRUE); },
       RGB(255, 0, 0), 2},
      {"child shown again", [&] { ShowWindow(child_, SW_SHOW); }, kChildColor, 1},
      {"nothing", [] {}, kChildColor, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_events.clear();
    c.change();
    winlayer::PumpPending();
    size_t paints = 0;
    for (const auto& e : g_events) paints += e.message == WM_PAINT;
    EXPECT_EQ(paints, c.paints);
    Capture();
    EXPECT_EQ(Pixel(60, 95), c.atChild);
  }
  // A child never draws beyond its parent's client area, onto the parent's scroll bar.
  SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 99, 10, 0, 0};
  SetScrollInfo(frame_, SB_VERT, &bar, TRUE);
  MoveWindow(child_, 150, 60, 100, 40, TRUE);
  winlayer::PumpPending();
  Capture();
  RECT client;
  GetClientRect(frame_, &client);
  ASSERT_LT(client.right, 195);
  EXPECT_EQ(Pixel(client.right - 1, 95), kChildColor);
  EXPECT_NE(Pixel(client.right + 2, 95), kChildColor);
}

// A frame without WS_CLIPCHILDREN paints over its children and their children, so all of them
// under its painting are painted after it: also those painted at once before the frame's turn
// came (RDW_UPDATENOW on the child), and those of a child that clips its own children (as a
// dialog in a scroll host).
TEST_F(WindowPaintTest, WhatAFramePaintsOverIsPaintedAgainAfterIt) {
  static const COLORREF kGreen = RGB(0, 200, 0);
  WNDCLASSA inner{};
  inner.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    g_events.push_back({window, WM_PAINT, ps.rcPaint, ps.fErase});
    HBRUSH fill = CreateSolidBrush(kGreen);
    FillRect(dc, &ps.rcPaint, fill);
    DeleteObject(fill);
    EndPaint(window, &ps);
    return 0;
  };
  inner.lpszClassName = "GdiTestGrandchild";
  RegisterClassA(&inner);
  SetWindowLongPtrA(child_, GWL_STYLE, GetWindowLongPtrA(child_, GWL_STYLE) | WS_CLIPCHILDREN);
  HWND grandchild = CreateWindowExA(0, "GdiTestGrandchild", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, child_,
                                    nullptr, nullptr, nullptr);
  ASSERT_NE(grandchild, nullptr);
  winlayer::PumpPending();
  g_paintFill = RGB(255, 0, 0);
  struct Case {
    const char* what;
    RECT area;         // invalidated in the frame
    bool childAtOnce;  // the child and its own are painted at once, before the queue's turn
    bool grandchildPainted;
  } cases[] = {
      {"all of the frame", {0, 0, 200, 120}, false, true},
      {"just over the grandchild", {35, 75, 40, 80}, false, true},
      {"beside the child", {0, 0, 200, 50}, false, false},
      {"all of the frame, the child painted first", {0, 0, 200, 120}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InvalidateRect(frame_, &c.area, TRUE);
    if (c.childAtOnce) RedrawWindow(child_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    g_events.clear();
    winlayer::PumpPending();
    bool painted = false;
    for (const auto& e : g_events) painted |= e.window == grandchild && e.message == WM_PAINT;
    EXPECT_EQ(painted, c.grandchildPainted);
    Capture();
    EXPECT_EQ(Pixel(38, 78), kGreen);  // inside the grandchild, in frame coordinates
    EXPECT_EQ(Pixel(25, 95), kChildColor);
  }
  DestroyWindow(grandchild);
  UnregisterClassA("GdiTestGrandchild", nullptr);
}

// A parent without WS_CLIPCHILDREN paints over its children's children too: they are painted
// again even though their own parent clips its children.
TEST_F(WindowPaintTest, AParentsPaintOverGrandchildrenPaintsThemAgain) {
  SetWindowLongPtrA(child_, GWL_STYLE, GetWindowLongPtrA(child_, GWL_STYLE) | WS_CLIPCHILDREN);
  HWND grandchild = CreateWindowExA(0, "GdiTestChild", "", WS_CHILD | WS_VISIBLE, 50, 5, 40, 20, child_, nullptr,
                                    nullptr, nullptr);
  ASSERT_NE(grandchild, nullptr);
  winlayer::PaintWindowNow(frame_);
  g_paintFill = RGB(255, 0, 0);
  g_events.clear();
  InvalidateRect(frame_, nullptr, TRUE);
  winlayer::PumpPending();
  bool painted = false;
  for (const auto& e : g_events) painted = painted || (e.message == WM_PAINT && e.window == grandchild);
  EXPECT_TRUE(painted);
  Capture();
  EXPECT_EQ(Pixel(20 + 50 + 30, 60 + 5 + 15), kChildColor);
}

TEST_F(WindowPaintTest, WindowDcsAreClippedToTheirWindow) {
  winlayer::PaintWindowNow(frame_);
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  RECT everything{-1000, -1000, 1000, 1000};
  HDC childDc = GetDC(child_);
  EXPECT_EQ(WindowFromDC(childDc), child_);
  EXPECT_EQ(GetDeviceCaps(childDc, LOGPIXELSX), 96);
  FillRect(childDc, &everything, green);
  RECT box{};
  GetClipBox(childDc, &box);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 40);
  EXPECT_EQ(ReleaseDC(child_, childDc), 1);
  Capture();
  EXPECT_EQ(Pixel(20, 60), RGB(0, 200, 0));
  EXPECT_EQ(Pixel(119, 99), RGB(0, 200, 0));
  EXPECT_EQ(Pixel(19, 60), kFrameColor);
  EXPECT_EQ(Pixel(120, 99), kFrameColor);
  // With WS_CLIPCHILDREN the frame's own DC leaves its children alone.
  SetWindowLongPtrA(frame_, GWL_STYLE, GetWindowLongPtrA(frame_, GWL_STYLE) | WS_CLIPCHILDREN);
  HDC frameDc = GetDC(frame_);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(frameDc, &everything, black);
  ReleaseDC(frame_, frameDc);
  Capture();
  EXPECT_EQ(Pixel(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(50, 80), RGB(0, 200, 0));
  DeleteObject(green);
}

TEST_F(WindowPaintTest, RedrawWindowPaintsAtOnceWhereAsked) {
  const UINT now = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN;
  ASSERT_TRUE(RedrawWindow(frame_, nullptr, nullptr, now));
  ASSERT_EQ(g_events.size(), 4u);
  EXPECT_EQ(g_events[1].window, frame_);
  EXPECT_EQ(g_events[3].window, child_);
  EXPECT_EQ(g_events[3].message, UINT(WM_PAINT));
  // A rectangle that misses the child leaves it alone; without erase no WM_ERASEBKGND comes.
  g_events.clear();
  RECT margin{0, 0, 15, 120};
  RedrawWindow(frame_, &margin, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].window, frame_);
  EXPECT_EQ(g_events[0].paint.right, 15);
  // Validating takes back what was invalidated.
  g_events.clear();
  RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  RedrawWindow(frame_, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
  winlayer::PumpPending();
  EXPECT_TRUE(g_events.empty());
}

TEST_F(WindowPaintTest, ScrollWindowMovesTheChildrenAndThePicture) {
  winlayer::PaintWindowNow(frame_);
  ASSERT_TRUE(ScrollWindow(frame_, 0, -30, nullptr, nullptr));
  RECT bounds{};
  GetWindowRect(child_, &bounds);
  POINT origin{bounds.left, bounds.top};
  ScreenToClient(frame_, &origin);
  EXPECT_EQ(origin.y, 30);
  Capture();
  EXPECT_EQ(Pixel(110, 65), kChildColor);  // moved up with the pixels, before any repaint
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(frame_, &update, FALSE));
}

TEST_F(WindowPaintTest, DefaultControlColoursAndScreenDc) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  LRESULT brush = DefWindowProcA(frame_, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(screen), 0);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(GetBkColor(screen), GetSysColor(COLOR_WINDOW));
  brush = DefWindowProcA(frame_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(screen), 0);
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_3DFACE));
  EXPECT_EQ(GetTextColor(screen), GetSysColor(COLOR_WINDOWTEXT));
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(screen, "abc", 3, &size));
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

// A child changed into a captioned popup (as a page window becomes a free page) is a top-level
// window owned by its former parent: it keeps its place on the screen, paints into a surface of
// its own, uncovers its parent, follows the screen when moved, and goes with its owner. Made a
// child again, it goes back into the owner's client area.
TEST_F(WindowPaintTest, AChildMadeAPopupBecomesATopLevelWindowOwnedByItsParent) {
  winlayer::PaintWindowNow(frame_);
  RECT before{};
  GetWindowRect(child_, &before);
  LONG_PTR style = GetWindowLongPtrA(child_, GWL_STYLE);
  SetWindowLongPtrA(child_, GWL_STYLE, (style & ~WS_CHILD) | WS_POPUP | WS_CAPTION);
  SetWindowPos(child_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(GetParent(child_), frame_);
  EXPECT_EQ(GetWindow(child_, GW_OWNER), frame_);
  EXPECT_EQ(GetAncestor(child_, GA_ROOT), child_);
  EXPECT_EQ(GetAncestor(child_, GA_PARENT), nullptr);
  EXPECT_EQ(GetWindow(frame_, GW_CHILD), nullptr);
  EXPECT_FALSE(IsChild(frame_, child_));
  auto tops = winlayer::TopLevelWindows();
  EXPECT_NE(std::find(tops.begin(), tops.end(), child_), tops.end());
  RECT after{};
  GetWindowRect(child_, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(before.left, 120);

  // The frame paints again where the child was; the popup paints into its own picture.
  winlayer::PumpPending();
  Capture();
  EXPECT_EQ(Pixel(110, 95), kFrameColor);
  char pattern[] = "/tmp/gdi-popup-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string popupPng = folder + "/popup.png";
  ASSERT_TRUE(winlayer::WindowToPng(child_, popupPng));
  EXPECT_EQ(PngPixel(popupPng, 90, 35), kChildColor);
  // Moved, it is placed on the screen, not in the frame, and draws nothing into the frame.
  MoveWindow(child_, 0, 0, 100, 40, TRUE);
  GetWindowRect(child_, &after);
  EXPECT_EQ(after.left, 0);
  EXPECT_EQ(after.top, 0);
  winlayer::PumpPending();
  Capture();
  EXPECT_EQ(Pixel(110, 95), kFrameColor);
  std::filesystem::remove_all(folder);

  // A child again: inside the frame's client area at the same place on the screen.
  MoveWindow(child_, 130, 170, 100, 40, TRUE);
  SetWindowLongPtrA(child_, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(GetParent(child_), frame_);
  EXPECT_EQ(GetAncestor(child_, GA_ROOT), frame_);
  EXPECT_EQ(GetWindow(frame_, GW_CHILD), child_);
  GetWindowRect(child_, &after);
  EXPECT_EQ(after.left, 130);
  winlayer::PaintWindowNow(frame_);
  Capture();
  EXPECT_EQ(Pixel(40, 80), kChildColor);

  // As a popup again, it goes with its owner.
  SetWindowLongPtrA(child_, GWL_STYLE, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  DestroyWindow(frame_);
  EXPECT_FALSE(IsWindow(child_));
  frame_ = nullptr;
}

TEST_F(WindowPaintTest, WindowToPngWritesWhatTheOperatorSees) {
  char pattern[] = "/tmp/gdi-png-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string framePng = folder + "/frame.png";
  std::string childPng = folder + "/child.png";
  ASSERT_TRUE(winlayer::WindowToPng(frame_, framePng));
  ASSERT_TRUE(winlayer::WindowToPng(child_, childPng));
  EXPECT_EQ(PngPixel(framePng, 2, 2), kFrameColor);
  EXPECT_EQ(PngPixel(framePng, 110, 95), kChildColor);
  EXPECT_EQ(PngPixel(childPng, 90, 35), kChildColor);
  EXPECT_EQ(PngPixel(childPng, 100, 0), CLR_INVALID);  // the child's picture is its own size
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(winlayer::WindowToPng(reinterpret_cast<HWND>(0x7777), framePng));
}

}  // namespace
