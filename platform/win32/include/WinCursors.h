// Cursors, icons, bitmap and icon resources, and layered windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WinUser.h"

#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#endif

// Standard cursors and icons (resource numbers of the system).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_ERROR MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_WARNING MAKEINTRESOURCEA(32515)
#define IDI_INFORMATION MAKEINTRESOURCEA(32516)

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#endif
#define LR_DEFAULTCOLOR 0x0000
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

// A cursor is an icon with a hot spot; both are handles into the layer's icon table. Stock
// cursors and icons (loaded with a null instance, or LR_SHARED) are never destroyed.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
#define LoadCursor LoadCursorA
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
#define LoadIcon LoadIconA
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
#define LoadBitmap LoadBitmapA
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
#define LoadImage LoadImageA
HICON CopyIcon(HICON icon);
#define CopyCursor(cursor) ((HCURSOR)CopyIcon((HICON)(cursor)))
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);

// Layered windows. The system's code looks SetLayeredWindowAttributes up at run time in
// "user32.dll" (LoadLibraryA / GetProcAddress); it is declared here for the layer's tests.
#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags);

namespace winlayer {

// A picture given as rows of characters, each character one pixel picked from the palette
// (ARGB values; a character missing from it is transparent). All rows have the same length.
struct PixelArt {
  std::vector<std::string> rows;
  std::vector<std::pair<char, uint32_t>> palette;
};

// Programs register their bitmaps, icons and cursors as data (there are no compiled resource
// scripts); they are found by number or by name, whatever the instance handle.
void RegisterBitmapResource(LPCSTR name, const PixelArt& art);
void RegisterIconResource(LPCSTR name, const PixelArt& art, int hotX = 0, int hotY = 0);
// The system's own cursors are missing (as on a system without a hand cursor) while this is on.
void SetStockCursorMissing(LPCSTR name, bool missing);

// An icon's pixels (ARGB32, premultiplied) for drawing in the layer; null for an unknown handle.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
  POINT hotSpot{0, 0};
};
bool GetIconPixels(HICON icon, IconPixels* pixels);
// The live icon handles the program made (stock ones not counted), for leak checks in tests.
size_t LiveIconCount();

}  // namespace winlayer
