// Painting services of the layer, for its own modules (DefWindowProc, controls, GDI+, the display
// backend) and for tests: window surfaces, synchronous painting, PNG snapshots and image files.
#pragma once

#include <string>

#include "../WinGdi.h"
#include "../WinUser.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace winlayer {

// Paints the window synchronously: its frame, WM_ERASEBKGND and WM_PAINT, then its visible
// children (bottom of the z-order first). False when the window does not exist.
bool PaintWindowNow(HWND window);
// Paints the window and writes its area, frame included, to a PNG file (a POSIX path).
bool WindowToPng(HWND window, const std::string& path);

// Defaults of DefWindowProc. WM_ERASEBKGND fills the client area with the class background brush
// and answers 1, or 0 when the class has none. WM_CTLCOLOR* sets the classic text and background
// colours on the control's DC and answers a system colour brush. WM_PAINT validates the window.
LRESULT DefaultEraseBackground(HWND window, HDC hdc);
HBRUSH DefaultCtlColor(HDC hdc, UINT message);
void DefaultPaint(HWND window);

// The image surface of a top-level window (a new reference: cairo_surface_destroy it), or null.
// Its size follows the window rectangle; it is created on first use.
cairo_surface_t* WindowSurface(HWND topLevel);

// A cairo context over a device context in its logical coordinates, clipped as the DC is; end
// it with EndDcCairo (which also writes DIB sections back). Null for an unknown DC.
cairo_t* BeginDcCairo(HDC hdc);
void EndDcCairo(HDC hdc, cairo_t* cr);

// Decodes a PNG, JPEG or BMP file (a POSIX path; the format is told by its first bytes) into an
// ARGB32 surface, or null when it does not load.
cairo_surface_t* LoadImageSurface(const std::string& path);
// A colour bitmap with the surface's pixels (alpha dropped onto black).
HBITMAP CreateBitmapFromSurface(cairo_surface_t* surface);
// LoadImageSurface then CreateBitmapFromSurface; null when the file does not load.
HBITMAP LoadBitmapFile(const std::string& path);

}  // namespace winlayer
