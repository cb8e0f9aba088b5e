/*
 * Paints the picture strip along the top and turns clicks on its text links into calls on the main
 * view. OnInitDialog attaches the labels and loads the eight images that DrawSkin later uses by
 * position. Both DrawSkin and RecalcLayout measure from the right client edge, so icons and labels
 * keep their distance when the width changes; a changed offset in one needs the matching change in
 * the other.
 */
#include "TopBarDlg.h"

#include "AppPaths.h"
#include "FoundationTexts.h"
#include "MainView.h"
#include "QuintaraApp.h"
#include "ShellResources.h"
#include "ShellTexts.h"
#include "SkinImages.h"
#include "StartupTexts.h"
#include "gdiplus.h"

IMPLEMENT_DYNAMIC(CTopBarDlg, CDialog)

BEGIN_MESSAGE_MAP(CTopBarDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_COMMAND(IDC_LINK_HOME, OnHomePage)
  ON_COMMAND(IDC_LINK_CLOSE_ALL, OnCloseAllTabs)
  ON_COMMAND(IDC_LINK_SWITCH_USER, OnSwitchUser)
  ON_COMMAND(IDC_LINK_EXIT, OnExit)
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kLinkWhite = 0xFFFFFF;
// The strip's colour where no picture covers it.
constexpr COLORREF kStripColour = RGB(0x23, 0x5E, 0xA4);
}  // namespace

// The template has to be registered before the window is created from it.
CTopBarDlg::CTopBarDlg() : CDialog(IDD_TOP_BAR, nullptr) { RegisterShellResources(); }

CTopBarDlg::~CTopBarDlg() {
  for (auto*& image : m_images) {
    // GDI+ images must be deleted before GDI+ is shut down, so the dialog object has to go first.
    delete image;
    image = nullptr;
  }
}

void CTopBarDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LINK_EXIT, m_exitLink);
  DDX_Control(pDX, IDC_LINK_SWITCH_USER, m_switchUserLink);
  DDX_Control(pDX, IDC_LINK_CLOSE_ALL, m_closeAllLink);
  DDX_Control(pDX, IDC_LINK_HOME, m_homeLink);
  DDX_Control(pDX, IDC_WELCOME, m_welcome);
}

BOOL CTopBarDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the labels to their controls. Before it they
  // have no window, and SetWelcome would return without doing anything.
  CDialog::OnInitDialog();
  for (CLinkLabel* link : {&m_exitLink, &m_switchUserLink, &m_closeAllLink, &m_homeLink, &m_welcome}) {
    link->SetColours(kLinkWhite, kLinkWhite, kLinkWhite);
    link->SetOpenAddress(false);
    if (link->m_hWnd) link->Invalidate();
  }
  SetWelcome(theApp.m_profile.m_userName);
  // The order is a contract with DrawSkin: 0 to 3 are the strip's own pictures, 4 to 7 the icons
  // for exit, close all, home and switch user.
  const std::string paths[8] = {GetTopBarImagePath1(), GetTopBarImagePath2(), GetTopBarImagePath3(),
                                GetTopBarImagePath4(), GetImageDirectory() + kTopBarIcon1,
                                GetImageDirectory() + kTopBarIcon2, GetImageDirectory() + kTopBarIcon3,
                                GetImageDirectory() + kTopBarIcon4};
  for (int i = 0; i < 8; ++i) m_images[i] = LoadGdiplusImage(paths[i]);
  return TRUE;
}

void CTopBarDlg::SetWelcome(const std::string& name) {
  if (!m_welcome.m_hWnd) return;
  m_welcome.SetWindowText("");
  // Repaints the emptied label at once, so that the old greeting is gone before the new one is
  // set.
  m_welcome.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  m_welcome.SetWindowText((std::string(kWelcomePrefix) + name).c_str());
  m_welcome.FitToText();
}

void CTopBarDlg::DrawSkin(CDC* pDC, const CRect& client) {
  pDC->FillSolidRect(&client, kStripColour);
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  int R = client.right;
  auto width = [](Gdiplus::Image* image) { return static_cast<int>(image->GetWidth()); };
  auto height = [](Gdiplus::Image* image) { return static_cast<int>(image->GetHeight()); };
  // Tests for null first, then for a width of 0, so a picture that could not be loaded is left out
  // and the strip colour shows.
  auto drawn = [](Gdiplus::Image* image) { return image && image->GetWidth() > 0; };
  // Stretched to the client width less 10 pixels at each side, at its own height. The pictures
  // drawn after it lie on top.
  if (drawn(m_images[0])) graphics.DrawImage(m_images[0], 10, -1, R - 20, height(m_images[0]));
  if (drawn(m_images[1])) graphics.DrawImage(m_images[1], -2, -2);
  // Overhangs the right edge by 2 pixels: with R = 1000 and a width of 50 it starts at 952.
  if (drawn(m_images[2])) graphics.DrawImage(m_images[2], R - width(m_images[2]) + 2, -2);
  if (drawn(m_images[3])) graphics.DrawImage(m_images[3], 20, 10);
  // Same order as images 4 to 7. Each icon stands 15 to 25 pixels left of its label in
  // RecalcLayout, for example exit at R - 55 and its label at R - 37.
  const CPoint icons[4] = {{R - 55, 15}, {R - 225, 18}, {R - 400, 15}, {R - 155, 15}};
  for (int i = 0; i < 4; ++i)
    if (drawn(m_images[4 + i])) graphics.DrawImage(m_images[4 + i], static_cast<INT>(icons[i].x), static_cast<INT>(icons[i].y));
}

// Reports the background as erased to avoid flicker; this holds as long as OnPaint covers the
// whole client area.
BOOL CTopBarDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CTopBarDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  // Made compatible with the window's DC, since a new memory DC holds a monochrome bitmap and
  // would give a canvas without colours.
  canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&canvas);
  DrawSkin(&memory, client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The canvas is destroyed before the memory DC, and GDI cannot delete a bitmap that is still
  // selected.
  memory.SelectObject(old);
}

void CTopBarDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CTopBarDlg::RecalcLayout() {
  // WM_SIZE can arrive during creation, before the labels are attached.
  if (!m_homeLink.m_hWnd || !m_welcome.m_hWnd || !m_closeAllLink.m_hWnd || !m_switchUserLink.m_hWnd ||
      !m_exitLink.m_hWnd)
    return;
  CRect client;
  GetClientRect(&client);
  int y = client.top + 15;
  int R = client.right;
  m_homeLink.MoveWindow(R - 380, y, 30, 20);
  // Ends at R - 225, exactly where the close-all icon begins, so it has no room to grow to the
  // right.
  m_welcome.MoveWindow(R - 345, y, 120, 20);
  m_closeAllLink.MoveWindow(R - 210, y, 60, 20);
  m_switchUserLink.MoveWindow(R - 130, y, 75, 20);
  m_exitLink.MoveWindow(R - 37, y, 50, 20);
}

// The parent is looked up at each click; DYNAMIC_DOWNCAST gives null for a parent of another
// class, and the click then does nothing.
void CTopBarDlg::OnHomePage() {
  if (auto* view = DYNAMIC_DOWNCAST(CMainView, GetParent())) view->OpenHomePage();
}

void CTopBarDlg::OnCloseAllTabs() {
  if (auto* view = DYNAMIC_DOWNCAST(CMainView, GetParent())) view->m_tabs.CloseAllPages();
}

void CTopBarDlg::OnSwitchUser() {
  if (auto* view = DYNAMIC_DOWNCAST(CMainView, GetParent())) view->SwitchUser();
}

void CTopBarDlg::OnExit() {
  // Any answer but OK, closing the box included, keeps the session.
  if (MessageBox(kExitQuestion, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  if (auto* view = DYNAMIC_DOWNCAST(CMainView, GetParent())) view->Logout();
}
