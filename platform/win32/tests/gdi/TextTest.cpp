// Fonts and text: colours, background modes, Chinese glyphs, DrawText placement and measuring.
#include <gtest/gtest.h>

#include <cstring>

#include "MemoryCanvas.h"

namespace {

// MemoryCanvas fills itself with this colour when constructed, so tests that do not call Clear
// first pass it as the background when they look for ink.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A negative height asks for the character height, without the internal leading. The caller owns
// the font and must select it out of every DC before deleting it.
HFONT Font(int height, int weight = FW_NORMAL, const char* face = "") {
  return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Measures with whatever font is selected in the DC at the time, so a result holds only for text
// drawn with that same font. The length passed is strlen's byte count, not a count of characters.
SIZE Extent(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
  return size;
}

TEST(GdiText, TransparentTextDrawsOnlyGlyphsInTheTextColour) {
  MemoryCanvas canvas(120, 40);
  canvas.Clear(kGreen);
  HFONT font = Font(-24, FW_BOLD);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), TRANSPARENT);
  // Blue is the only one of the three colours with a blue component. Blending red text over the
  // green background keeps that component at 0, so the GetBValue check below catches any trace of
  // the DC's background colour.
  SetBkColor(canvas.dc(), kBlue);
  SetTextColor(canvas.dc(), kRed);
  ASSERT_TRUE(TextOutA(canvas.dc(), 10, 5, "Hello", 5));
  SIZE size = Extent(canvas.dc(), "Hello");
  RECT ink = canvas.InkBox(kGreen);
  EXPECT_GE(ink.left, 10);
  // InkBox gives an exclusive right edge; the extra 1 lets a glyph reach one pixel past its
  // measured width.
  EXPECT_LE(ink.right, 10 + size.cx + 1);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + size.cy);
  // Every touched pixel is a blend of the text colour over the background, never the
  // background colour of the DC; the glyph cores are the text colour.
  int cores = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      COLORREF c = canvas.At(x, y);
      EXPECT_EQ(GetBValue(c), 0) << x << "," << y;
      cores += c == kRed;
    }
  }
  EXPECT_GT(cores, 20);
  // Opaque mode fills the text's cell with the background colour.
  canvas.Clear(kGreen);
  SetBkMode(canvas.dc(), OPAQUE);
  TextOutA(canvas.dc(), 10, 5, "Hello", 5);
  // The cell starts at (10, 5) and its right and bottom edges are exclusive: column 10 + cx - 1 is
  // the last one filled, and column 10 + cx keeps the green. The size measured earlier still
  // applies because the font has not changed.
  EXPECT_EQ(canvas.At(10, 5), kBlue);
  EXPECT_EQ(canvas.At(10 + size.cx - 1, 5 + size.cy - 1), kBlue);
  EXPECT_EQ(canvas.At(10 + size.cx, 5), kGreen);
  // GDI does not delete a font that is still selected into a DC, so the old one goes back first.
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
}

TEST(GdiText, ChineseTextRendersGlyphs) {
  MemoryCanvas canvas(200, 40);
  HFONT font = Font(-16, FW_NORMAL, "SimSun");  // a face that is not installed falls back
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), TRANSPARENT);
  // Four characters of three UTF-8 bytes each, so TextOutA below gets a length of 12.
  const char* text = "\xE5\x94\xAE\xE7\xA5\xA8\xE7\xB3\xBB\xE7\xBB\x9F";  // 售票系统
  SIZE size = Extent(canvas.dc(), text);
  // The bounds sit below the nominal 16 pixels per character to leave room for a fallback face: 56
  // for the advance widths here, and 48 for the ink, which also lacks the outer side bearings.
  EXPECT_GE(size.cx, 4 * 14);
  EXPECT_GE(size.cy, 16);
  TextOutA(canvas.dc(), 5, 5, text, int(strlen(text)));
  RECT ink = canvas.InkBox(kWhite);
  EXPECT_GE(ink.right - ink.left, 4 * 12);
  EXPECT_GE(ink.bottom - ink.top, 10);
  EXPECT_GT(canvas.CountOther(RECT{0, 0, 200, 40}, kWhite), 100);
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
}

TEST(GdiText, FontsChangeSizeWeightAndMetrics) {
  // This canvas is only measured on, never drawn on, so its 10 by 10 size does not limit the text.
  MemoryCanvas canvas(10, 10);
  HDC dc = canvas.dc();
  HFONT small = Font(-12);
  HFONT large = Font(-24);
  HFONT bold = Font(-12, FW_BOLD);
  HGDIOBJ old = SelectObject(dc, small);
  SIZE smallSize = Extent(dc, "Wide text");
  TEXTMETRICA smallMetrics{};
  ASSERT_TRUE(GetTextMetricsA(dc, &smallMetrics));
  SelectObject(dc, large);
  SIZE largeSize = Extent(dc, "Wide text");
  TEXTMETRICA largeMetrics{};
  GetTextMetricsA(dc, &largeMetrics);
  EXPECT_GT(largeSize.cx, smallSize.cx * 3 / 2);
  // tmHeight includes the internal leading, so a character height of 12 gives a cell of at least
  // 12.
  EXPECT_GE(smallMetrics.tmHeight, 12);
  EXPECT_EQ(smallMetrics.tmHeight, smallSize.cy);
  EXPECT_EQ(smallMetrics.tmAscent + smallMetrics.tmDescent, smallMetrics.tmHeight);
  EXPECT_GT(smallMetrics.tmAveCharWidth, 2);
  EXPECT_GT(largeMetrics.tmHeight, smallMetrics.tmHeight * 3 / 2);
  // A positive height asks for the cell height.
  HFONT cell = Font(20);
  SelectObject(dc, cell);
  TEXTMETRICA cellMetrics{};
  GetTextMetricsA(dc, &cellMetrics);
  EXPECT_NEAR(cellMetrics.tmHeight, 20, 2);
  // Bold strokes are heavier.
  auto ink = [](HFONT f) {
    MemoryCanvas strip(120, 30);
    SelectObject(strip.dc(), f);
    TextOutA(strip.dc(), 2, 2, "Wide text", 9);
    SelectObject(strip.dc(), GetStockObject(SYSTEM_FONT));
    return strip.CountOther(RECT{0, 0, 120, 30}, kWhite);
  };
  EXPECT_GT(ink(bold), ink(small) * 6 / 5);
  LOGFONTA log{};
  ASSERT_EQ(GetObject(bold, sizeof log, &log), int(sizeof log));
  EXPECT_EQ(log.lfWeight, FW_BOLD);
  EXPECT_EQ(log.lfHeight, -12);
  SelectObject(dc, old);
  DeleteObject(small);
  DeleteObject(large);
  DeleteObject(bold);
  DeleteObject(cell);
}

TEST(GdiDrawText, CalcRectGrowsWithTheText) {
  MemoryCanvas canvas(10, 10);
  HDC dc = canvas.dc();
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // DT_CALCRECT draws nothing: it keeps the left and top edges and moves the right and bottom
  // ones, so starting from an empty rectangle shows the measured size directly.
  RECT shortRect{10, 10, 10, 10};
  RECT longRect{10, 10, 10, 10};
  EXPECT_GT(DrawTextA(dc, "Short", -1, &shortRect, DT_CALCRECT | DT_SINGLELINE), 0);
  DrawTextA(dc, "A much longer caption", -1, &longRect, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(shortRect.left, 10);
  EXPECT_GT(shortRect.right, 10);
  EXPECT_GT(longRect.right, shortRect.right);
  EXPECT_EQ(shortRect.bottom - shortRect.top, longRect.bottom - longRect.top);
  EXPECT_EQ(shortRect.right - shortRect.left, Extent(dc, "Short").cx);
  // Line breaks and word wrapping add lines.
  RECT twoLines{0, 0, 0, 0};
  DrawTextA(dc, "one\ntwo", -1, &twoLines, DT_CALCRECT);
  EXPECT_GE(twoLines.bottom, 2 * (shortRect.bottom - shortRect.top));
  // With DT_WORDBREAK the width of 60 is the wrapping limit and the height is the result, so the
  // initial bottom of 0 does not matter.
  RECT wrapped{0, 0, 60, 0};
  DrawTextA(dc, "several words that wrap in a narrow box", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(wrapped.bottom, 3 * (shortRect.bottom - shortRect.top));
  EXPECT_LE(wrapped.right, 60);
  // A prefix ampersand is not drawn; a double one is.
  RECT prefixed{0, 0, 0, 0};
  DrawTextA(dc, "&File", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(prefixed.right, Extent(dc, "File").cx);
  RECT literal{0, 0, 0, 0};
  DrawTextA(dc, "&File", -1, &literal, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(literal.right, Extent(dc, "&File").cx);
}

TEST(GdiDrawText, AlignmentPlacesTheTextInTheRectangle) {
  struct Case {
    const char* name;
    UINT format;
    int expectedCentreX;  // of the ink, within 3 pixels; -1: left edge check instead
    int expectedCentreY;
  };
  const Case cases[] = {
      {"centre, vcentre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 100, 40},
      {"right, bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, -1, -1},
      {"left, top", DT_LEFT | DT_TOP | DT_SINGLELINE, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new canvas for each case keeps the ink of one alignment out of the next one's box.
    MemoryCanvas canvas(200, 80);
    SelectObject(canvas.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT r{0, 0, 200, 80};
    EXPECT_GT(DrawTextA(canvas.dc(), "Footer", -1, &r, c.format), 0);
    RECT ink = canvas.InkBox(kWhite);
    // InkBox returns all zeros when nothing was drawn, which would otherwise pass the left and top
    // checks below.
    ASSERT_GT(ink.right, ink.left);
    if (c.expectedCentreX >= 0) {
      EXPECT_NEAR((ink.left + ink.right) / 2, c.expectedCentreX, 3);
      // "Footer" has no descender, so its ink lies a little above the middle of the line; the
      // vertical tolerance allows for that.
      EXPECT_NEAR((ink.top + ink.bottom) / 2, c.expectedCentreY, 4);
    } else if (c.format & DT_RIGHT) {
      EXPECT_GE(ink.right, 195);
      EXPECT_GE(ink.bottom, 75);
    } else {
      EXPECT_LE(ink.left, 3);
      EXPECT_LE(ink.top, 6);
    }
  }
}

TEST(GdiDrawText, EndEllipsisAndClippingKeepTheTextInsideTheRectangle) {
  MemoryCanvas canvas(200, 30);
  SelectObject(canvas.dc(), GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(canvas.dc(), TRANSPARENT);
  const char* text = "A caption far too long for its little box";
  RECT r{10, 5, 70, 25};
  // DT_NOCLIP turns off clipping, so ink that ends by 70 shows that the ellipsis shortened the
  // text. The check for more than 40 rules out text that was dropped altogether.
  DrawTextA(canvas.dc(), text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  RECT ink = canvas.InkBox(kWhite);
  EXPECT_LE(ink.right, 70);
  EXPECT_GT(ink.right, 40);
  canvas.Clear(kWhite);
  DrawTextA(canvas.dc(), text, -1, &r, DT_SINGLELINE);
  EXPECT_LE(canvas.InkBox(kWhite).right, 70);
  canvas.Clear(kWhite);
  // The counterpart of the two checks above: with neither ellipsis nor clipping the same text runs
  // past 100, so it really is too long for the box.
  DrawTextA(canvas.dc(), text, -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(canvas.InkBox(kWhite).right, 100);
}

TEST(GdiText, FillSolidRectThroughExtTextOutAndUpdatingPosition) {
  MemoryCanvas canvas(60, 30);
  HDC dc = canvas.dc();
  // The class library's solid fill: the background colour and an opaque, empty ExtTextOut.
  SetBkColor(dc, kRed);
  RECT r{5, 5, 15, 10};
  ASSERT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
  // The right and bottom edges are exclusive: 10 columns by 5 rows make 50 pixels, and counting
  // over the whole canvas also catches red outside the rectangle.
  EXPECT_EQ(canvas.Count(RECT{0, 0, 60, 30}, kRed), 50);
  // With TA_UPDATECP, TextOutA ignores its coordinates, starts at the current position and moves
  // that on by the text's width, here from x = 2.
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 2, 12, nullptr);
  TextOutA(dc, 0, 0, "ab", 2);
  POINT position{};
  GetCurrentPositionEx(dc, &position);
  EXPECT_EQ(position.x, 2 + Extent(dc, "ab").cx);
  int fit = 0;
  int dx[3] = {};
  SIZE size{};
  // The limit is exactly the width of "ab", so two characters fit. The dx entries are running
  // widths from the start of the string, and size covers all three characters whatever the limit.
  ASSERT_TRUE(GetTextExtentExPointA(dc, "abc", 3, Extent(dc, "ab").cx, &fit, dx, &size));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[1], Extent(dc, "ab").cx);
  EXPECT_EQ(dx[2], size.cx);
}

}  // namespace

namespace {

// DrawText draws a text of one line placed at the rectangle's top left with the very pixels
// TextOut draws there (it keeps the text's coverage and puts it down again), whatever the
// colours, the background mode, a clip region or the DC's origin.
TEST(GdiDrawText, OneLineAtTheTopLeftHasTheSamePixelsAsTextOut) {
  struct Case {
    const char* what;
    const char* text;
    COLORREF back, ink, bk;
    int mode;
    bool clipped;  // a clip region that cuts through the text
    POINT origin;  // viewport origin
  } cases[] = {
      {"black on white", "Seat 12", RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 255), TRANSPARENT, false, {0, 0}},
      {"white on orange", "69", RGB(0xF0, 0xA0, 0x30), RGB(255, 255, 255), RGB(0, 0, 0), TRANSPARENT, false, {0, 0}},
      {"grey on blue, opaque", "1280", RGB(0x30, 0x80, 0xE0), RGB(0x40, 0x40, 0x40), RGB(200, 10, 10), OPAQUE, false, {0, 0}},
      {"Chinese, clipped", "池座 大剧院", RGB(250, 250, 240), RGB(20, 30, 160), RGB(0, 0, 0), TRANSPARENT, true, {0, 0}},
      {"opaque, clipped, moved origin", "合计 5440", RGB(255, 255, 255), RGB(0, 120, 0), RGB(255, 255, 0), OPAQUE, true, {7, 3}},
  };
  HFONT font = Font(-13);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both canvases get the same state in the loop below, so the drawing call is the only
    // difference between them.
    MemoryCanvas drawn(160, 40), expected(160, 40);
    for (MemoryCanvas* canvas : {&drawn, &expected}) {
      canvas->Clear(c.back);
      HDC dc = canvas->dc();
      SelectObject(dc, font);
      SetTextColor(dc, c.ink);
      SetBkColor(dc, c.bk);
      SetBkMode(dc, c.mode);
      SetViewportOrgEx(dc, c.origin.x, c.origin.y, nullptr);
      if (c.clipped) {
        // The viewport origin does not shift the region. Text at (10, 4) loses its first ten
        // columns to it; with the origin at (7, 3) the text starts at device (17, 7) and loses
        // three.
        HRGN clip = CreateRectRgn(20, 0, 60, 14);  // device units
        SelectClipRgn(dc, clip);
        // SelectClipRgn works on a copy, so the region can go at once.
        DeleteObject(clip);
      }
    }
    RECT box{10, 4, 150, 36};
    ASSERT_GT(DrawTextA(drawn.dc(), c.text, -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX), 0);
    ASSERT_TRUE(TextOutA(expected.dc(), 10, 4, c.text, int(strlen(c.text))));
    int differ = 0, inked = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) {
        // At ignores the clip and the origin, so stray pixels outside the clip region are compared
        // too.
        differ += drawn.At(x, y) != expected.At(x, y);
        inked += drawn.At(x, y) != c.back;
      }
    EXPECT_EQ(0, differ);
    // Two blank canvases would also match, so some pixels must have changed.
    EXPECT_GT(inked, 10);
    // The font outlives the canvases of each case, so it leaves both DCs before they are destroyed
    // and can be deleted after the loop.
    for (MemoryCanvas* canvas : {&drawn, &expected}) SelectObject(canvas->dc(), GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(font);
}

}  // namespace
