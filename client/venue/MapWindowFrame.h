// The frame the map windows share around their grid: its place in the window, the white
// control background, and painting the legend side double-buffered.
#pragma once

#include <functional>

#include "GridControl.h"

// OnSize: the grid at (x, y) filling the rest of the client area, scrolled back into range
// (properties 9 and 8), with the keyboard focus. Nothing when the grid has no window.
void PlaceMapGrid(CWnd* window, CGridControl& grid, int x, int y);

// OnCtlColor: transparent text on a white brush made anew at every call; the previous one is
// deleted first, so the window holds at most one.
class CWhiteControlBrush {
 public:
  CWhiteControlBrush() = default;
  CWhiteControlBrush(const CWhiteControlBrush&) = delete;
  CWhiteControlBrush& operator=(const CWhiteControlBrush&) = delete;
  ~CWhiteControlBrush();
  HBRUSH Answer(HDC dc);

 private:
  HBRUSH m_brush = nullptr;
};

// OnPaint: draws into a memory bitmap of the client size and copies it in one block transfer.
void PaintDoubleBuffered(CWnd* window, const std::function<void(HDC dc, const RECT& client)>& draw);
