// Painting of dialogs and controls: colours asked of the parent, owner drawing reflected to the
// control's class, the progress bar's share, and the drawing-object wrappers.
#include "afxcmn.h"
#include "afxext.h"
#include "winlayer/Painting.h"
#include "WindowTestSupport.h"

namespace {

constexpr int kPaintDialog = 9540;
// Control ids 10 to 13 are repeated as plain numbers in CPaintDialog and in the tests, so
// renumbering a control here means changing them there too.
const winlayer::DialogTemplate kPaintTemplate{
    kPaintDialog, 0, 0, 200, 120, WS_POPUP | WS_VISIBLE, 0, "", "", 0,
    {
        {"Static", 10, "标签", 10, 10, 80, 12, SS_LEFT | WS_VISIBLE},
        {"msctls_progress32", 11, "", 10, 30, 100, 10, WS_VISIBLE},
        {"Button", 12, "", 10, 50, 40, 14, BS_OWNERDRAW | WS_VISIBLE},
        {"Edit", 13, "文字", 10, 70, 80, 14, WS_BORDER | WS_VISIBLE},
    }};
winlayer::ResourceRegistration g_paint(kPaintTemplate);

// Two 4 x 3 bitmaps for the states of a bitmap button: green up, yellow down.
const bool g_bitmaps = [] {
  // Each letter of the rows is looked up in the palette that follows them. Palette colours put red
  // above green above blue, the reverse of COLORREF: 0xFFC0C000 of the yellow bitmap is read back
  // as RGB(0xC0, 0xC0, 0).
  winlayer::RegisterBitmapResource(MAKEINTRESOURCE(9550), {{"gggg", "gggg", "gggg"}, {{'g', 0xFF00C000u}}});
  winlayer::RegisterBitmapResource(MAKEINTRESOURCE(9551), {{"yyyy", "yyyy", "yyyy"}, {{'y', 0xFFC0C000u}}});
  return true;
}();

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Notes how often and in which state it was asked to draw. It fills itself with a colour that the
// dialog's own brushes do not use, so a blue pixel shows that this override ran.
class CBlueButton : public CButton {
 public:
  int draws = 0;
  UINT lastState = 0;
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    ++draws;
    lastState = item->itemState;
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, kBlue);
  }
};

// The brushes are members because OnCtlColor hands out their handles, which must stay valid after
// it returns while the background is filled.
class CPaintDialog : public CDialog {
 public:
  CPaintDialog() : CDialog(kPaintDialog) {}
  CBlueButton m_button;
  CBrush m_red{kRed};
  CBrush m_white{kWhite};

 protected:
  // Attaches the template's button to m_button while the dialog is being created; without it
  // DrawItem of CBlueButton would not be reached.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 12, m_button); }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // The base class answers first, so controls without a colour of their own here keep its brush.
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_DLG) return m_white;
    if (pWnd->GetDlgCtrlID() != 10) return brush;
    // Keeps the text output from filling the cells behind the letters with the DC's background
    // colour, which would cover the red brush.
    pDC->SetBkMode(TRANSPARENT);
    return m_red;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintDialog, CDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

COLORREF PixelAt(HWND window, int x, int y) {
  HDC hdc = ::GetDC(window);
  // Coordinates are client coordinates of the window, and the pixel must be read before the DC is
  // released.
  COLORREF color = ::GetPixel(hdc, x, y);
  ::ReleaseDC(window, hdc);
  return color;
}

class PaintTest : public WindowTest {};

TEST_F(PaintTest, ControlsTakeTheirParentsColoursAndDrawTheirState) {
  CPaintDialog dialog;
  ASSERT_TRUE(dialog.Create(kPaintDialog));
  auto* bar = static_cast<CProgressCtrl*>(dialog.GetDlgItem(11));
  bar->SetRange(0, 100);
  // Half of the range is filled, so the samples below at a quarter and three quarters of the width
  // fall on either side of the edge.
  bar->SetPos(50);
  ASSERT_TRUE(winlayer::PaintWindowNow(dialog.m_hWnd));

  EXPECT_EQ(PixelAt(dialog.m_hWnd, 2, 2), kWhite);  // the dialog's own colour request
  HWND label = ::GetDlgItem(dialog.m_hWnd, 10);
  RECT r;
  ::GetClientRect(label, &r);
  // The far corner is sampled because the left-aligned text does not reach it, leaving only the
  // brush's colour.
  EXPECT_EQ(PixelAt(label, r.right - 2, r.bottom - 2), kRed);

  HWND progress = bar->m_hWnd;
  ::GetClientRect(progress, &r);
  EXPECT_EQ(PixelAt(progress, r.right / 4, r.bottom / 2), ::GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(PixelAt(progress, r.right * 3 / 4, r.bottom / 2), ::GetSysColor(COLOR_3DFACE));

  // Owner drawing reaches the button's own class through the parent's reflection.
  EXPECT_GE(dialog.m_button.draws, 1);
  ::GetClientRect(dialog.m_button.m_hWnd, &r);
  EXPECT_EQ(PixelAt(dialog.m_button.m_hWnd, r.right / 2, r.bottom / 2), kBlue);
  dialog.m_button.SetState(TRUE);
  // The new state reaches lastState only through another DrawItem, so the button is painted again
  // before the check.
  winlayer::PaintWindowNow(dialog.m_button.m_hWnd);
  EXPECT_TRUE(dialog.m_button.lastState & ODS_SELECTED);

  // The edit's text is drawn in its window colour with a black border.
  HWND edit = ::GetDlgItem(dialog.m_hWnd, 13);
  ::GetClientRect(edit, &r);
  EXPECT_EQ(PixelAt(edit, 0, r.bottom / 2), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(edit, r.right - 3, r.bottom / 2), ::GetSysColor(COLOR_WINDOW));
  bool inked = false;
  // Searches the left half, inside the border, and stops at the first pixel that differs from the
  // window colour, so the check does not depend on glyph shapes.
  for (int x = 2; x < r.right / 2 && !inked; ++x)
    for (int y = 2; y < r.bottom - 2 && !inked; ++y) inked = PixelAt(edit, x, y) != ::GetSysColor(COLOR_WINDOW);
  EXPECT_TRUE(inked);
}

TEST_F(PaintTest, DrawingObjectsOwnTheirHandlesAndPaintDcsEndTheirPaint) {
  CPaintDialog dialog;
  ASSERT_TRUE(dialog.Create(kPaintDialog));
  CClientDC client(&dialog);
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(&client));
  CBitmap bitmap;
  // Made compatible with the client DC, not the memory DC: a new memory DC holds a monochrome
  // bitmap, and a bitmap made to match it would lose the colours.
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&client, 20, 10));
  EXPECT_EQ(bitmap.GetBitmapDimension(), CSize(20, 10));
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillSolidRect(0, 0, 20, 10, kBlue);
  CPen pen(PS_SOLID, 1, kRed);
  CPen* oldPen = memory.SelectObject(&pen);
  memory.MoveTo(0, 5);
  // LineTo leaves out its end point, so ending at 20 colours columns 0 to 19, the full width of
  // the bitmap.
  memory.LineTo(20, 5);
  EXPECT_EQ(memory.GetPixel(10, 5), kRed);
  EXPECT_EQ(memory.GetPixel(10, 2), kBlue);
  client.BitBlt(0, 0, 20, 10, &memory, 0, 0, SRCCOPY);
  EXPECT_EQ(client.GetPixel(10, 5), kRed);
  // The old objects go back before pen and bitmap are destroyed, since a GDI object should not be
  // deleted while selected into a DC.
  memory.SelectObject(oldPen);
  memory.SelectObject(old);
  CSize extent = client.GetTextExtent("宽");
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);

  // A temporary wrapper forgets its handle when the temporary map is emptied.
  CBrush* temp = CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(temp, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))));
  // From here on temp must not be used, as its wrapper is gone; the stock brush itself lives on,
  // which the next line checks.
  CGdiObject::DeleteTempMap();
  EXPECT_NE(::GetObjectType(::GetStockObject(WHITE_BRUSH)), 0u);

  dialog.Invalidate();
  {
    // The inner block matters: the destructor ends the paint, and only then is the update region
    // queried. Creating the paint DC validates what Invalidate marked, so nothing is left to
    // update.
    CPaintDC paint(&dialog);
    EXPECT_NE(paint.m_hDC, nullptr);
  }
  RECT update;
  EXPECT_FALSE(::GetUpdateRect(dialog.m_hWnd, &update, FALSE));
}

TEST_F(PaintTest, BitmapButtonDrawsTheBitmapOfItsState) {
  CPaintDialog dialog;
  ASSERT_TRUE(dialog.Create(kPaintDialog));
  CBitmapButton button;
  // Created larger than the 4 x 3 bitmaps, so that SizeToContent has to change the size for the
  // check on it to pass.
  ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 30, 30), &dialog, 20));
  EXPECT_TRUE(button.LoadBitmaps(9550, 9551));
  EXPECT_FALSE(button.LoadBitmaps(9550, 9559));  // a missing state bitmap is reported
  // Loaded once more so that the drawing below does not depend on what the failed call left
  // behind.
  ASSERT_TRUE(button.LoadBitmaps(9550, 9551));
  button.SizeToContent();
  CRect r;
  button.GetClientRect(&r);
  EXPECT_EQ(r.Size(), CSize(4, 3));
  winlayer::PaintWindowNow(button.m_hWnd);
  EXPECT_EQ(PixelAt(button.m_hWnd, 1, 1), RGB(0, 0xC0, 0));
  button.SetState(TRUE);
  winlayer::PaintWindowNow(button.m_hWnd);
  EXPECT_EQ(PixelAt(button.m_hWnd, 1, 1), RGB(0xC0, 0xC0, 0));
}

}  // namespace
