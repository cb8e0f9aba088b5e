/*
 * Fits a grid into its window, answers the window's control background and paints the client area
 * through an off-screen bitmap. The three parts do not depend on each other. Only the brush object
 * keeps state: the last brush it made, which it owns.
 */
#include "MapWindowFrame.h"

void PlaceMapGrid(CWnd* window, CGridControl& grid, int x, int y) {
  if (!window || !grid.GetSafeHwnd()) return;
  RECT client = {};
  window->GetClientRect(&client);
  grid.MoveWindow(x, y, client.right - x, client.bottom - y, TRUE);
  const BYTE one[] = VTS_I4;
  grid.InvokeHelper(9, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, one, 1);
  grid.InvokeHelper(8, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, one, 1);
  grid.SetFocus();
}

CWhiteControlBrush::~CWhiteControlBrush() {
  if (m_brush) DeleteObject(m_brush);
}

HBRUSH CWhiteControlBrush::Answer(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  if (m_brush) DeleteObject(m_brush);
  m_brush = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}

void PaintDoubleBuffered(CWnd* window, const std::function<void(HDC dc, const RECT& client)>& draw) {
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(window->GetSafeHwnd(), &ps);
  if (!screen) return;
  RECT client = {};
  window->GetClientRect(&client);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  // The bitmap selected before is kept so that it can go back after the copy: GDI does not delete
  // a bitmap that is still selected into a device context.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  draw(memory, client);
  ::BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::EndPaint(window->GetSafeHwnd(), &ps);
}
