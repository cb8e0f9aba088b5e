// Shapes, fills, clipping, block transfers, bitmaps and regions, checked pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "MemoryCanvas.h"

namespace {

// The tests expect a new MemoryCanvas to be entirely kWhite, so most of them treat every other
// colour as something that was drawn. COLORREF keeps red in its lowest byte, which makes kRed
// 0x0000FF, while 32-bit DIB pixels hold red as 0xFF0000. kGreen has a green level of 128, so it
// differs from the RGB(0, 255, 0) used in some tests below.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 128, 0);

// Each brush gets its own canvas, so pixels from an earlier case can't add to the counts. The
// second count looks at the whole canvas and therefore works only for expected colours that differ
// from the white background.
TEST(GdiFill, FillRectCoversExactlyTheRectangleForEveryKindOfBrush) {
  struct Case {
    const char* name;
    HBRUSH brush;
    COLORREF expected;
  };
  HBRUSH red = CreateSolidBrush(kRed);
  // FillRect also accepts a system colour index cast to HBRUSH. One is added because index 0 would
  // otherwise look like a null handle.
  const Case cases[] = {
      {"solid", red, kRed},
      {"stock black", static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), RGB(0, 0, 0)},
      {"system colour + 1", reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), GetSysColor(COLOR_BTNFACE)},
      {"system colour brush", GetSysColorBrush(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryCanvas canvas(40, 30);
    RECT r{5, 4, 25, 14};
    ASSERT_TRUE(FillRect(canvas.dc(), &r, c.brush));
    // The right and bottom edges are exclusive: x runs from 5 to 24 and y from 4 to 13, which
    // gives 20 columns and 10 rows.
    EXPECT_EQ(canvas.Count(r, c.expected), 20 * 10);
    EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 30}, c.expected), 20 * 10);  // nothing outside
  }
  // Only the solid brush was created here. The stock and system brushes belong to the system and
  // are not deleted.
  DeleteObject(red);
}

TEST(GdiFill, NullBrushFillsNothingAndFrameRectIsOnePixel) {
  MemoryCanvas canvas(30, 30);
  RECT r{5, 5, 20, 15};
  FillRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(canvas.CountOther(RECT{0, 0, 30, 30}, kWhite), 0);
  HBRUSH blue = CreateSolidBrush(kBlue);
  FrameRect(canvas.dc(), &r, blue);
  EXPECT_EQ(canvas.At(5, 5), kBlue);
  EXPECT_EQ(canvas.At(19, 14), kBlue);
  // The rectangle ends at (20, 15) exclusive, so (19, 14) is the last framed pixel and this one is
  // already outside.
  EXPECT_EQ(canvas.At(20, 15), kWhite);
  EXPECT_EQ(canvas.At(6, 6), kWhite);
  // The frame is 15 wide and 10 high: two full rows of 15, plus two columns of the remaining 8
  // rows, make 46 pixels without counting the corners twice.
  EXPECT_EQ(canvas.Count(RECT{0, 0, 30, 30}, kBlue), 2 * 15 + 2 * 8);
  DeleteObject(blue);
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  MemoryCanvas canvas(40, 40);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
  // The box covers x 10 to 19 and y 10 to 17. The one-pixel outline takes the outer ring of that
  // 10 x 8 area and leaves 8 x 6 pixels for the brush.
  ASSERT_TRUE(Rectangle(canvas.dc(), 10, 10, 20, 18));
  EXPECT_EQ(canvas.At(10, 10), kBlue);
  EXPECT_EQ(canvas.At(19, 17), kBlue);
  EXPECT_EQ(canvas.At(19, 12), kBlue);
  EXPECT_EQ(canvas.At(20, 12), kWhite);
  EXPECT_EQ(canvas.At(15, 18), kWhite);
  EXPECT_EQ(canvas.Count(RECT{11, 11, 19, 17}, kRed), 8 * 6);
  // A null pen fills one pixel less to the right and bottom.
  canvas.Clear(kWhite);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Rectangle(canvas.dc(), 10, 10, 20, 18);
  // With the same coordinates the fill now covers x 10 to 18 and y 10 to 16, so 9 x 7 rather than
  // 10 x 8 pixels.
  EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 40}, kRed), 9 * 7);
  // A null brush leaves the inside alone.
  canvas.Clear(kWhite);
  SelectObject(canvas.dc(), pen);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(canvas.dc(), 10, 10, 20, 18);
  EXPECT_EQ(canvas.Count(RECT{11, 11, 19, 17}, kWhite), 8 * 6);
  // Two rows of 10 and two columns of 6 between them give 32 outline pixels. Counting the whole
  // canvas also shows that the pen drew nothing elsewhere.
  EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 40}, kBlue), 2 * 10 + 2 * 6);
  // The original objects go back first, so that the canvas's DC no longer uses the pen and brush
  // when they are deleted.
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(GdiShapes, InsideFramePenStaysInsideTheBox) {
  MemoryCanvas canvas(40, 40);
  // A solid pen three pixels wide would be centred on the edge and spill outside the box.
  // PS_INSIDEFRAME shifts the whole width inwards, to columns 10 to 12 on the left and 27 to 29 on
  // the right.
  HPEN pen = CreatePen(PS_INSIDEFRAME, 3, kBlue);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(canvas.dc(), 10, 10, 30, 30);
  EXPECT_EQ(canvas.InkBox(kWhite).left, 10);
  // InkBox reports an exclusive right edge, so 30 means that the last drawn column is 29.
  EXPECT_EQ(canvas.InkBox(kWhite).right, 30);
  EXPECT_EQ(canvas.At(12, 20), kBlue);
  EXPECT_EQ(canvas.At(13, 20), kWhite);
  EXPECT_EQ(canvas.At(27, 20), kBlue);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(GdiShapes, RoundRectLeavesCornersAndFillsTheInside) {
  // The login panel's shape: white stock brush, 1-pixel grey inside-frame pen, 10 x 10 corners.
  MemoryCanvas canvas(60, 50);
  // The shape is filled with white, so the background has to be another colour for the cut corners
  // and the ink box to be told apart from the fill.
  canvas.Clear(kGreen);
  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0xA0, 0xA0, 0xA0));
  HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  // The last two arguments are the full width and height of the corner ellipse, so each corner
  // curves over about 5 pixels. That is why (5, 5) and its neighbours (5, 6) and (6, 5) keep the
  // background.
  ASSERT_TRUE(RoundRect(canvas.dc(), 5, 5, 45, 35, 10, 10));
  const COLORREF grey = RGB(0xA0, 0xA0, 0xA0);
  EXPECT_EQ(canvas.At(5, 5), kGreen);
  EXPECT_EQ(canvas.At(44, 34), kGreen);
  EXPECT_EQ(canvas.At(5, 6), kGreen);
  EXPECT_EQ(canvas.At(6, 5), kGreen);
  EXPECT_EQ(canvas.At(25, 5), grey);
  EXPECT_EQ(canvas.At(5, 20), grey);
  EXPECT_EQ(canvas.At(44, 20), grey);
  EXPECT_EQ(canvas.At(25, 34), grey);
  EXPECT_EQ(canvas.At(25, 20), kWhite);
  EXPECT_EQ(canvas.At(45, 20), kGreen);
  // The background passed to InkBox is kGreen here, so both the grey outline and the white inside
  // count as ink.
  RECT ink = canvas.InkBox(kGreen);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.top, 5);
  EXPECT_EQ(ink.right, 45);
  EXPECT_EQ(ink.bottom, 35);
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(pen);
}

TEST(GdiShapes, EllipseFitsItsBoundingBox) {
  MemoryCanvas canvas(50, 50);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(canvas.dc(), brush);
  Ellipse(canvas.dc(), 10, 10, 40, 30);
  // No pen is selected, so the DC's default pen draws the outline, and the ink box measures
  // outline and fill together. The curve touches all four sides of the box, while the box's
  // corners stay white.
  RECT ink = canvas.InkBox(kWhite);
  EXPECT_EQ(ink.left, 10);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.right, 40);
  EXPECT_EQ(ink.bottom, 30);
  EXPECT_EQ(canvas.At(25, 20), kRed);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  EXPECT_EQ(canvas.At(39, 29), kWhite);
  SelectObject(canvas.dc(), old);
  DeleteObject(brush);
}

TEST(GdiLines, LineToLeavesOutTheEndPointAndMovesThePosition) {
  MemoryCanvas canvas(30, 30);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 5, 5, nullptr);
  // The first line covers x 5 to 14. The second starts from the position it left, (15, 5), and so
  // draws the corner pixel itself, covering y 5 to 11.
  LineTo(canvas.dc(), 15, 5);
  LineTo(canvas.dc(), 15, 12);
  EXPECT_EQ(canvas.Count(RECT{5, 5, 15, 6}, kBlue), 10);
  EXPECT_EQ(canvas.Count(RECT{15, 5, 16, 12}, kBlue), 7);
  EXPECT_EQ(canvas.At(15, 12), kWhite);
  EXPECT_EQ(canvas.At(4, 5), kWhite);
  POINT position{};
  GetCurrentPositionEx(canvas.dc(), &position);
  EXPECT_EQ(position.x, 15);
  EXPECT_EQ(position.y, 12);
  // Lines going left or up cover the start point, not the end point.
  canvas.Clear(kWhite);
  MoveToEx(canvas.dc(), 20, 20, nullptr);
  LineTo(canvas.dc(), 10, 20);
  // Drawn from 20 towards 10, the line covers x 11 to 20, so the counted rectangle is shifted one
  // pixel to the right of what a left-to-right line would need.
  EXPECT_EQ(canvas.Count(RECT{11, 20, 21, 21}, kBlue), 10);
  EXPECT_EQ(canvas.At(10, 20), kWhite);
  // The main view's column of vertical lines: four lines, four pixels wide in all.
  canvas.Clear(kWhite);
  for (int i = 0; i < 4; ++i) {
    MoveToEx(canvas.dc(), 3 + i, 2, nullptr);
    LineTo(canvas.dc(), 3 + i, 28);
  }
  // Each line covers y 2 to 27, which is 26 pixels, in columns 3 to 6. The second count finds the
  // same total on the whole canvas, so nothing lies outside that block.
  EXPECT_EQ(canvas.Count(RECT{3, 2, 7, 28}, kBlue), 4 * 26);
  EXPECT_EQ(canvas.CountOther(RECT{0, 0, 30, 30}, kWhite), 4 * 26);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(GdiLines, PolygonFillsAndOutlinesThroughEveryPoint) {
  MemoryCanvas canvas(40, 40);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
  POINT square[] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};
  // Polygon joins the last point to the first by itself. Its outline runs through the given
  // points, so column 25 and row 25 are drawn, unlike the exclusive right and bottom edges of
  // Rectangle.
  Polygon(canvas.dc(), square, 4);
  EXPECT_EQ(canvas.At(5, 5), kBlue);
  EXPECT_EQ(canvas.At(25, 25), kBlue);
  EXPECT_EQ(canvas.At(15, 15), kRed);
  EXPECT_EQ(canvas.At(26, 15), kWhite);
  canvas.Clear(kWhite);
  POINT open[] = {{2, 30}, {12, 30}, {12, 35}};
  // Polyline neither closes nor fills the figure, even with the red brush still selected, and like
  // LineTo it leaves out the final point (12, 35).
  Polyline(canvas.dc(), open, 3);
  EXPECT_EQ(canvas.Count(RECT{2, 30, 12, 31}, kBlue), 10);
  EXPECT_EQ(canvas.At(12, 35), kWhite);
  EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 40}, kRed), 0);
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(GdiClip, ClipRectanglesAndRegionsLimitDrawing) {
  MemoryCanvas canvas(40, 40);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 40, 40};
  EXPECT_EQ(IntersectClipRect(canvas.dc(), 10, 10, 20, 20), SIMPLEREGION);
  FillRect(canvas.dc(), &all, red);
  // The fill asks for all 1600 pixels, but only the 10 x 10 clip area may change. The canvas has
  // to be readable outside the clip too, or pixels there could not be checked.
  EXPECT_EQ(canvas.Count(all, kRed), 100);
  RECT box{};
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 20);
  // A selected region replaces the clip; a null region removes it.
  canvas.Clear(kWhite);
  SelectClipRgn(canvas.dc(), nullptr);
  HRGN region = CreateRectRgn(0, 0, 5, 5);
  HRGN second = CreateRectRgn(30, 30, 40, 40);
  // The destination may be one of the sources. The two squares don't touch, so the union can't be
  // a single rectangle and is reported as complex.
  EXPECT_EQ(CombineRgn(region, region, second, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(SelectClipRgn(canvas.dc(), region), COMPLEXREGION);
  DeleteObject(region);  // the DC keeps its own copy
  FillRect(canvas.dc(), &all, red);
  EXPECT_EQ(canvas.Count(all, kRed), 25 + 100);
  EXPECT_EQ(canvas.At(35, 35), kRed);
  EXPECT_EQ(canvas.At(20, 20), kWhite);
  // This cuts a 5 x 5 block out of the 10 x 10 square, leaving 75 of its pixels next to the 25 of
  // the small square.
  ExcludeClipRect(canvas.dc(), 30, 30, 35, 35);
  // The excluded block is still red from the previous fill. The count below comes out right only
  // if Clear whitens the whole canvas regardless of the DC's clip region.
  canvas.Clear(kWhite);
  FillRect(canvas.dc(), &all, red);
  EXPECT_EQ(canvas.Count(all, kRed), 25 + 75);
  SelectClipRgn(canvas.dc(), nullptr);
  canvas.Clear(kWhite);
  FillRect(canvas.dc(), &all, red);
  EXPECT_EQ(canvas.Count(all, kRed), 1600);
  DeleteObject(second);
  DeleteObject(red);
}

TEST(GdiClip, SaveAndRestoreBringBackClipColoursObjectsAndOrigin) {
  MemoryCanvas canvas(40, 40);
  HDC dc = canvas.dc();
  HBRUSH red = CreateSolidBrush(kRed);
  SetTextColor(dc, kBlue);
  // The red brush is selected before SaveDC, so it is part of the saved state and must be current
  // again after the restore.
  HGDIOBJ original = SelectObject(dc, red);
  int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  IntersectClipRect(dc, 0, 0, 5, 5);
  SetTextColor(dc, kGreen);
  SetViewportOrgEx(dc, 7, 7, nullptr);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SaveDC(dc);
  // A positive level names one saved state. Restoring level 1 also discards the state saved after
  // it, so the stack is empty and the later RestoreDC(-1) has nothing to pop.
  ASSERT_TRUE(RestoreDC(dc, level));
  EXPECT_EQ(GetTextColor(dc), kBlue);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), red);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  RECT all{0, 0, 40, 40};
  FillRect(dc, &all, red);
  // The full count depends on both clip and origin coming back: a leftover clip would allow 25
  // pixels, and a leftover origin of (7, 7) would allow 33 x 33.
  EXPECT_EQ(canvas.Count(all, kRed), 1600);
  EXPECT_FALSE(RestoreDC(dc, -1));  // nothing saved any more
  SelectObject(dc, original);
  DeleteObject(red);
}

// SetViewportOrgEx shifts logical coordinates, whereas the canvas's own readings are in device
// pixels: a fill at logical (0, 0) is expected at the origin's position. Clear must also cover the
// whole canvas while the origin is moved.
TEST(GdiCoordinates, ViewportOriginMovesDrawingButNotTheClipRegion) {
  MemoryCanvas canvas(40, 40);
  HDC dc = canvas.dc();
  HBRUSH red = CreateSolidBrush(kRed);
  SetViewportOrgEx(dc, 10, 5, nullptr);
  RECT r{0, 0, 4, 4};
  FillRect(dc, &r, red);
  EXPECT_EQ(canvas.InkBox(kWhite).left, 10);
  EXPECT_EQ(canvas.InkBox(kWhite).top, 5);
  // The offset adds to the current origin, 10 + 5 = 15, so logical x 0 maps to device x 15 from
  // here on.
  OffsetViewportOrgEx(dc, 5, 0, nullptr);
  POINT p{0, 0};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 15);
  // Clip regions are in device units.
  canvas.Clear(kWhite);
  HRGN region = CreateRectRgn(0, 0, 16, 40);
  SelectClipRgn(dc, region);
  RECT wide{0, 0, 10, 10};
  // Logical x 0 to 9 becomes device x 15 to 24, but the region ends at device x 16 exclusive. Only
  // column 15 is painted, hence the ink box from 15 to 16.
  FillRect(dc, &wide, red);
  EXPECT_EQ(canvas.InkBox(kWhite).left, 15);
  EXPECT_EQ(canvas.InkBox(kWhite).right, 16);
  // IntersectClipRect takes logical units.
  SelectClipRgn(dc, nullptr);
  canvas.Clear(kWhite);
  // With the origin at (15, 5), this clip covers device x 15 to 16 and y 5 to 6, which makes four
  // pixels.
  IntersectClipRect(dc, 0, 0, 2, 2);
  FillRect(dc, &wide, red);
  EXPECT_EQ(canvas.Count(RECT{0, 0, 40, 40}, kRed), 4);
  EXPECT_EQ(canvas.At(15, 5), kRed);
  DeleteObject(region);
  DeleteObject(red);
}

TEST(GdiBlit, BitBltCopiesAndCombinesByRasterOperation) {
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF expected;  // source 0x00FF00 onto destination 0x0000FF, pattern 0xFF0000 (blue brush)
  };
  // The operations work bit by bit on the values given above. SRCPAINT yields 0x00FF00 | 0x0000FF
  // = 0x00FFFF, which is yellow; SRCINVERT gives the same because the two share no bits, and
  // SRCAND gives black for that reason. PATCOPY, BLACKNESS and WHITENESS ignore the source.
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, RGB(0, 255, 0)},
      {"SRCPAINT", SRCPAINT, RGB(255, 255, 0)},
      {"SRCAND", SRCAND, RGB(0, 0, 0)},
      {"SRCINVERT", SRCINVERT, RGB(255, 255, 0)},
      {"NOTSRCCOPY", NOTSRCCOPY, RGB(255, 0, 255)},
      {"DSTINVERT", DSTINVERT, RGB(0, 255, 255)},
      {"PATCOPY", PATCOPY, kBlue},
      {"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
      {"WHITENESS", WHITENESS, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryCanvas source(10, 10);
    // The target is rebuilt for each case because operations such as DSTINVERT depend on what it
    // held before.
    MemoryCanvas target(20, 20);
    source.Clear(RGB(0, 255, 0));
    target.Clear(kRed);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HGDIOBJ old = SelectObject(target.dc(), blue);
    ASSERT_TRUE(BitBlt(target.dc(), 5, 5, 10, 10, source.dc(), 0, 0, c.rop));
    // The copy covers 5 to 14 in both directions, so these four probes are its first and last
    // pixels and their diagonal neighbours outside.
    EXPECT_EQ(target.At(5, 5), c.expected);
    EXPECT_EQ(target.At(14, 14), c.expected);
    EXPECT_EQ(target.At(4, 4), kRed);
    EXPECT_EQ(target.At(15, 15), kRed);
    SelectObject(target.dc(), old);
    DeleteObject(blue);
  }
}

TEST(GdiBlit, DoubleBufferedPaintCopiesTheWholeBackBuffer) {
  MemoryCanvas screen(30, 20);
  HDC back = CreateCompatibleDC(screen.dc());
  // The bitmap is made compatible with the screen canvas, the surface it will be copied to, and
  // with the same 30 x 20 size.
  HBITMAP bitmap = CreateCompatibleBitmap(screen.dc(), 30, 20);
  HGDIOBJ old = SelectObject(back, bitmap);
  HBRUSH fill = CreateSolidBrush(RGB(0xE7, 0xE6, 0xE2));
  RECT all{0, 0, 30, 20};
  FillRect(back, &all, fill);
  SetPixel(back, 3, 4, kBlue);
  BitBlt(screen.dc(), 0, 0, 30, 20, back, 0, 0, SRCCOPY);
  EXPECT_EQ(screen.At(3, 4), kBlue);
  // All 600 pixels arrive, and one of them is the blue pixel set above.
  EXPECT_EQ(screen.Count(all, RGB(0xE7, 0xE6, 0xE2)), 599);
  // A copy within one DC that overlaps itself moves the original pixels.
  BitBlt(back, 1, 0, 29, 20, back, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(back, 4, 4), kBlue);
  EXPECT_EQ(GetPixel(back, 3, 4), RGB(0xE7, 0xE6, 0xE2));
  SelectObject(back, old);
  DeleteObject(bitmap);
  // A window moved to an empty rectangle still paints through a back buffer.
  HBITMAP empty = CreateCompatibleBitmap(screen.dc(), 0, 0);
  ASSERT_NE(empty, nullptr);
  BITMAP info{};
  GetObject(empty, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 1);
  old = SelectObject(back, empty);
  EXPECT_NE(old, nullptr);
  EXPECT_TRUE(BitBlt(screen.dc(), 0, 0, 0, 0, back, 0, 0, SRCCOPY));
  // The empty bitmap has to leave the DC before it is deleted, and the DC itself goes last.
  SelectObject(back, old);
  DeleteObject(empty);
  DeleteObject(fill);
  DeleteDC(back);
}

// A copy of the same size goes pixel for pixel: what lies outside the source bitmap is not
// transferred, the target's clip region and both DCs' origins hold.
TEST(GdiBlit, UnstretchedCopiesKeepClipsOriginsAndTheSourceBounds) {
  MemoryCanvas source(20, 10);
  // Each source pixel gets its own colour, so a copy shifted by even one pixel is noticed. Blue
  // stays at 100, so none of them can be mistaken for the white background.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) SetPixel(source.dc(), x, y, RGB(10 * x, 20 * y, 100));
  struct Case {
    const char* what;
    RECT target;     // x, y, width, height in the target's logical units
    POINT from;      // source origin in its logical units
    POINT sourceOrg; // source viewport origin
    bool clipped;    // the target clipped to x 8..20
  } cases[] = {
      {"inside", {2, 3, 12, 5}, {4, 2}, {0, 0}, false},
      {"source beyond the left and top", {2, 3, 12, 8}, {-3, -2}, {0, 0}, false},
      {"source beyond the right", {0, 0, 30, 4}, {10, 1}, {0, 0}, false},
      {"clipped target", {0, 0, 30, 10}, {0, 0}, {0, 0}, true},
      {"moved source origin", {1, 1, 10, 6}, {0, 0}, {-5, -2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryCanvas target(30, 20);
    if (c.clipped) {
      HRGN clip = CreateRectRgn(8, 0, 20, 20);
      SelectClipRgn(target.dc(), clip);
      // The DC works with a copy of the region, so the handle can go right after the selection.
      DeleteObject(clip);
    }
    SetViewportOrgEx(source.dc(), c.sourceOrg.x, c.sourceOrg.y, nullptr);
    ASSERT_TRUE(BitBlt(target.dc(), c.target.left, c.target.top, c.target.right, c.target.bottom, source.dc(), c.from.x,
                       c.from.y, SRCCOPY));
    // All cases share one source canvas, so its origin is reset before the next case.
    SetViewportOrgEx(source.dc(), 0, 0, nullptr);
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        // This maps a target pixel back to a source bitmap pixel. For the case starting at (-3,
        // -2) and drawn at (2, 3), target x 2 gives sx -3, which doesn't exist; the first
        // transferred pixel is target (5, 5), where sx and sy are both 0. The moved origin of (-5,
        // -2) is added in the same way.
        int sx = c.from.x + c.sourceOrg.x + x - c.target.left, sy = c.from.y + c.sourceOrg.y + y - c.target.top;
        bool inside = x >= c.target.left && x < c.target.left + c.target.right && y >= c.target.top &&
                      y < c.target.top + c.target.bottom && (!c.clipped || (x >= 8 && x < 20));
        bool present = sx >= 0 && sx < 20 && sy >= 0 && sy < 10;
        // A pixel outside the target rectangle, the clip or the source bitmap must keep the
        // target's white.
        COLORREF expected = inside && present ? RGB(10 * sx, 20 * sy, 100) : RGB(255, 255, 255);
        // Mismatches are added up over all 600 pixels, so a broken case reports one number instead
        // of a failure for each pixel.
        wrong += target.At(x, y) != expected;
      }
    EXPECT_EQ(0, wrong);
  }
}

TEST(GdiBlit, StretchAndTransparentTransfers) {
  MemoryCanvas source(4, 4);
  SetPixel(source.dc(), 0, 0, kRed);
  SetPixel(source.dc(), 3, 3, kBlue);
  MemoryCanvas target(16, 16);
  target.Clear(kGreen);
  // Doubling 4 x 4 to 8 x 8 turns each source pixel into a 2 x 2 block: (0, 0) fills 0 to 1, and
  // (3, 3) fills 6 to 7.
  ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 8, 8, source.dc(), 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(target.Count(RECT{0, 0, 2, 2}, kRed), 4);
  EXPECT_EQ(target.Count(RECT{6, 6, 8, 8}, kBlue), 4);
  EXPECT_EQ(target.At(8, 8), kGreen);
  // The transparent colour (white here, as for masked bitmaps) keeps the destination.
  target.Clear(kGreen);
  ASSERT_TRUE(TransparentBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 4, 4, kWhite));
  EXPECT_EQ(target.At(0, 0), kRed);
  EXPECT_EQ(target.At(3, 3), kBlue);
  // Only two of the 16 source pixels aren't white, so the other 14 leave the green destination
  // showing.
  EXPECT_EQ(target.Count(RECT{0, 0, 4, 4}, kGreen), 14);
}

TEST(GdiObjects, SelectionReturnsThePreviousObjectAndDeletionIsSafe) {
  MemoryCanvas canvas(10, 10);
  HDC dc = canvas.dc();
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ previous = SelectObject(dc, brush);
  // A fresh memory DC starts with the stock white brush, which is what the first selection hands
  // back.
  EXPECT_EQ(previous, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
  // Deleting a selected brush leaves the DC drawing with it; the handle itself is gone.
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), 0u);
  EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  EXPECT_EQ(canvas.At(5, 5), kRed);
  // The handle became invalid with the first deletion, so a second one reports failure.
  EXPECT_FALSE(DeleteObject(brush));
  // Stock objects survive DeleteObject.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));
  // This ends the DC's use of the brush whose handle was deleted above.
  SelectObject(dc, previous);
}

TEST(GdiObjects, BitmapBelongsToOneMemoryDcAtATime) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(first, 12, 7);
  BITMAP info{};
  // For a bitmap, GetObject returns the number of bytes it wrote, so a full BITMAP is expected.
  ASSERT_EQ(GetObject(bitmap, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 12);
  EXPECT_EQ(info.bmHeight, 7);
  HGDIOBJ original = SelectObject(first, bitmap);
  ASSERT_NE(original, nullptr);
  // The bitmap is still selected into the first DC, so this selection fails with null. Once the
  // first DC has its original bitmap back, the same call succeeds.
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  SelectObject(first, original);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  DeleteDC(second);  // lets go of the bitmap
  EXPECT_NE(SelectObject(first, bitmap), nullptr);
  // The bitmap is selected into this DC again, so the DC is deleted before the bitmap.
  DeleteDC(first);
  DeleteObject(bitmap);
}

TEST(GdiBitmaps, DibSectionBitsAndDrawingStayInStep) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  // A positive height stores the bottom row first, so pixels[0] is at (0, 2), and (3, 0) is at
  // index 2 * 4 + 3 = 11.
  info.bmiHeader.biHeight = 3;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  // This memory belongs to the DIB section and is released with it, so the pointer must not be
  // used after DeleteObject(dib).
  auto* pixels = static_cast<uint32_t*>(bits);
  pixels[0] = 0x00FF0000;  // bottom-left, red in BGRA order
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 2), kRed);
  SetPixel(dc, 3, 0, kBlue);  // top-right is the last row of the bits
  // The mask drops the fourth byte, which carries no colour in this format.
  EXPECT_EQ(pixels[2 * 4 + 3] & 0xFFFFFF, 0x0000FFu);
  // GetDIBits requires that the bitmap isn't selected into a DC, so it is taken out first.
  SelectObject(dc, old);
  // GetDIBits reads the same rows back, bottom-up.
  std::vector<uint32_t> copy(12);
  // GetDIBits may write to the header it receives, so it gets a copy. It returns the number of
  // rows read, here 3.
  BITMAPINFO query = info;
  EXPECT_EQ(GetDIBits(dc, dib, 0, 3, copy.data(), &query, DIB_RGB_COLORS), 3);
  EXPECT_EQ(copy[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(copy[11] & 0xFFFFFF, 0x0000FFu);
  // SetDIBits of a top-down 24-bit DIB into a compatible bitmap.
  HBITMAP plain = CreateCompatibleBitmap(dc, 2, 2);
  BITMAPINFO rgb{};
  // The negative height makes the first row in memory the top row.
  rgb.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Pixels are stored as blue, green, red. Two of them take 6 bytes, and DIB rows are padded to a
  // multiple of 4, hence the two zero bytes that end each 8-byte row.
  const unsigned char rows[] = {0, 0, 255, 255, 0, 0, 0, 0, /* row 1 */ 0, 255, 0, 255, 255, 255, 0, 0};
  EXPECT_EQ(SetDIBits(dc, plain, 0, 2, rows, &rgb, DIB_RGB_COLORS), 2);
  old = SelectObject(dc, plain);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 1, 0), kBlue);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
  SelectObject(dc, old);
  DeleteObject(plain);
  DeleteObject(dib);
  DeleteDC(dc);
}

TEST(GdiRegions, CombinationsAndRoundShapes) {
  struct Case {
    int mode;
    int complexity;
    POINT inside;
    POINT outside;
  };
  // Square a covers 0 to 9 and b covers 5 to 14, so they overlap in 5 to 9. Only that overlap is
  // one rectangle; the other results are stepped or have a hole where the squares meet. Point (12,
  // 2) lies within the union's bounding box but in neither square.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {2, 2}, {12, 2}},
      {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}},
      {RGN_XOR, COMPLEXREGION, {11, 11}, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn replaces the contents of an existing region and doesn't create one, so an empty
    // region is made to receive the result.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity);
    EXPECT_TRUE(PtInRegion(out, c.inside.x, c.inside.y));
    EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
  HRGN round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  // Rounding removes the corner (0, 0) but not the middle of the top edge. The region needs
  // several rectangles and so counts as complex, while its bounding box still reaches 20.
  EXPECT_TRUE(PtInRegion(round, 10, 0));
  EXPECT_TRUE(PtInRegion(round, 10, 10));
  RECT box{};
  EXPECT_EQ(GetRgnBox(round, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 20);
  DeleteObject(round);
}

TEST(GdiDecor, EdgesAndFocusRectangles) {
  MemoryCanvas canvas(20, 20);
  RECT r{2, 2, 18, 18};
  // The sunken edge has an outer and an inner line, each one pixel wide. BF_ADJUST shrinks r by
  // both, so left goes from 2 to 4 and bottom from 18 to 16.
  ASSERT_TRUE(DrawEdge(canvas.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  EXPECT_EQ(canvas.At(2, 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.At(17, 17), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(canvas.At(3, 3), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.bottom, 16);
  canvas.Clear(kWhite);
  RECT focus{1, 1, 15, 9};
  DrawFocusRect(canvas.dc(), &focus);
  // The focus rectangle is dotted, so this asks only for more than ten changed pixels and doesn't
  // fix the exact pattern.
  EXPECT_GT(canvas.CountOther(RECT{0, 0, 20, 20}, kWhite), 10);
  // DrawFocusRect combines its dots with the screen by XOR, so drawing the same rectangle a second
  // time restores every pixel.
  DrawFocusRect(canvas.dc(), &focus);
  EXPECT_EQ(canvas.CountOther(RECT{0, 0, 20, 20}, kWhite), 0);
}

}  // namespace
