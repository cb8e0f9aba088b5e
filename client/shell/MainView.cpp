/*
 * Runs the main form: it builds the function tree from the session profile and opens what the
 * operator or a web page asks for in tabs. Opening goes through m_tabs.OpenPage, first with a null
 * page to select an existing tab of that name, then with a new page if there was none. Native
 * modules sit inside a CScrollHostDlg, from which ActiveModule fetches them for layout, refresh
 * and web commands, while server pages are CWebPageDlg windows. OnInitialUpdate creates the
 * controls and starts two timers, one for the key check and one for the keep-alive page; OnDestroy
 * closes the pages and stops the timers.
 */
#include "MainView.h"

#include <algorithm>
#include <memory>

#include "AppFiles.h"
#include "AppPaths.h"
#include "DailyLog.h"
#include "DebugLog.h"
#include "LoginDlg.h"
#include "MSXMLDoc.h"
#include "PriceLevelMapDlg.h"
#include "QuintaraApp.h"
#include "ReplyTexts.h"
#include "ScrollHostDlg.h"
#include "SeatLayoutDlg.h"
#include "ServerProtocol.h"
#include "SessionSeatMapDlg.h"
#include "ShellMessages.h"
#include "ShellResources.h"
#include "ShellTexts.h"
#include "SkinImages.h"
#include "StartupTexts.h"
#include "SeatAssignDlg.h"
#include "TicketSaleDlg.h"
#include "VenueTexts.h"
#include "WebCommandTexts.h"
#include "WebCommands.h"
#include "WebPageDlg.h"
#include "gdiplus.h"
#include "shellapi.h"
#include "wininet.h"

IMPLEMENT_DYNCREATE(CMainView, CFormView)

BEGIN_MESSAGE_MAP(CMainView, CFormView)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_DESTROY()
  ON_NOTIFY(NM_DBLCLK, IDC_FUNCTION_TREE, OnFunctionTreeOpen)
  ON_NOTIFY(NM_RETURN, IDC_FUNCTION_TREE, OnFunctionTreeOpen)
  ON_BN_CLICKED(IDC_TREE_TOGGLE, OnToggleClicked)
  ON_MESSAGE(WM_CLOSE_MODULE_TAB, OnCloseModuleTab)
  ON_MESSAGE(WM_TAB_SELECTED, OnTabSelected)
  ON_MESSAGE(WM_TAB_ITEM_CLICK, RefreshActiveTab)
  ON_MESSAGE(WM_WEB_COMMAND, OnWebCommand)
END_MESSAGE_MAP()

namespace {

// Pixel measures for RecalcLayout. The strip ends at 43 and the tree starts at 47, which leaves a
// gap of four pixels between them.
constexpr int kTreeLeft = 6;
constexpr int kTreeTop = 47;
constexpr int kTreeWidth = 144;
constexpr int kBottomMargin = 40;
constexpr int kToggleWidth = 6;
constexpr int kToggleHeight = 50;
constexpr int kStripHeight = 43;
// Positions in m_treeImages; they hold only while OnInitialUpdate adds the root, branch and leaf
// bitmaps in this order.
constexpr int kRootImage = 0;
constexpr int kBranchImage = 1;
constexpr int kLeafImage = 2;

// A COLORREF is laid out as 0x00BBGGRR, so 0xEEBE4F means red 4F, green BE, blue EE: a light blue,
// not an orange.
constexpr COLORREF kBackground = 0xE2E6E7;
constexpr COLORREF kOuterFrame = 0xEEBE4F;
constexpr COLORREF kInnerFrame = 0xB77F02;
constexpr COLORREF kBand = 0xA45E23;

}  // namespace

// The base constructor only notes the template; the form's window is created later, so the shell
// resources are registered before any control exists.
CMainView::CMainView() : CFormView(IDD) { RegisterShellResources(); }

// The view owns both footer images and the keep-alive page object. Each pointer may still be null
// if OnInitialUpdate or the timer never ran, which delete accepts. GDI+ must still be running
// here, because its images have to be freed before it shuts down.
CMainView::~CMainView() {
  delete m_footerLeft;
  delete m_footerRight;
  delete m_keepAlive;
}

void CMainView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FUNCTION_TREE, m_tree);
  DDX_Control(pDX, IDC_TREE_TOGGLE, m_toggle);
}

BOOL CMainView::PreCreateWindow(CREATESTRUCT& cs) {
  CFormView::PreCreateWindow(cs);
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.style |= WS_MAXIMIZE;
  return TRUE;
}

std::string CMainView::ServerUrl() const { return theApp.m_serverAddress.m_url; }

// The tip and the picture name what a click will do, not the present state: a collapsed tree gets
// the "show" pair. Call it after each change of m_treeCollapsed.
void CMainView::ApplyToggleState() {
  m_toggle.SetTooltipText(m_treeCollapsed ? kTreeShowTip : kTreeHideTip);
  m_toggle.LoadStateBitmaps(m_treeCollapsed ? IDB_TREE_SHOW : IDB_TREE_HIDE);
}

// The order matters: the tab strip and top bar must exist before RecalcLayout can place them, and
// the tree needs its image list and items before its root can be expanded. The home page comes
// last, when the tab area has its final place.
void CMainView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  ApplyToggleState();
  // A zero extent keeps the form from showing scroll bars; RecalcLayout fits the controls to the
  // client area instead.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  // The strip starts with no width; RecalcLayout gives the tab area its real rectangle through
  // SetArea.
  m_tabs.TabCtrl().Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(0, 0, 0, 20), this, IDC_TAB_STRIP);
  m_tabs.TabCtrl().m_bCloseButtons = 1;
  m_topBar.Create(IDD_TOP_BAR, this);
  CRect client;
  GetClientRect(&client);
  m_topBar.MoveWindow(0, 0, client.Width(), kStripHeight);
  m_topBar.ShowWindow(SW_SHOW);
  m_footerLeft = LoadGdiplusImage(GetHeaderImagePath1());
  m_footerRight = LoadGdiplusImage(GetHeaderImagePath2());
  SetTimer(kKeyCheckTimer, kKeyCheckMs);
  SetTimer(kKeepAliveTimer, kKeepAliveMs);
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
  if (CWnd* main = AfxGetMainWnd()) main->SetWindowText(kMainWindowTitle);
  // Only pages of the configured server may send command addresses.
  CWebPageDlg::SetServerOrigin(ServerUrl());
  m_treeImages.Create(16, 16);
  for (UINT bitmap : {IDB_TREE_ROOT, IDB_TREE_BRANCH, IDB_TREE_LEAF}) m_treeImages.AddResourceBitmap(bitmap);
  m_tree.SetImageList(&m_treeImages, TVSIL_NORMAL);
  BuildFunctionTree(TVI_ROOT, "");
  m_tree.Expand(m_tree.GetRootItem(), TVE_EXPAND);
  RecalcLayout();
  OpenHomePage();
}

// Scans the whole list once per inserted item and recurses into each match. The result picks the
// icon: an item without children gets 1 back and is a leaf. With a root holding one branch of two
// leaves, each leaf yields 1, the branch 2 + 1 = 3 and the root 3 + 1 = 4. An entry with an empty
// parent id always gets the root icon, even without children.
int CMainView::BuildFunctionTree(HTREEITEM parent, std::string parentId) {
  const std::list<FunctionEntry> entries = theApp.m_profile.m_functions;
  int total = 0;
  for (const FunctionEntry& entry : entries) {
    if (entry.m_parentId != parentId) continue;
    // A list from the server may name an entry without an id, an entry as its own parent, or a
    // cycle; such an entry ends its branch instead of recursing for ever.
    if (entry.m_id.empty() || entry.m_id == entry.m_parentId) continue;
    // The path holds just the ancestors of the current item, so an id may appear in two separate
    // branches but not below itself. With 1 under the root, 2 under 1 and a second entry 1 under
    // 2, the walk goes 1, 2 and stops there.
    if (std::find(m_treePath.begin(), m_treePath.end(), entry.m_id) != m_treePath.end()) continue;
    HTREEITEM item = m_tree.InsertItem(entry.m_title.c_str(), parent, TVI_LAST);
    // When an id occurs more than once, each of its items gets the address of the first entry in
    // the list, though it keeps its own title.
    auto first = std::find_if(entries.begin(), entries.end(), [&](const FunctionEntry& e) { return e.m_id == entry.m_id; });
    m_targets.push_back(first->m_url);
    // The item keeps a bare pointer to the string. m_targets must stay a std::list: its elements
    // do not move when more are added, whereas a growing vector would leave earlier items pointing
    // at freed memory.
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(&m_targets.back()));
    m_treePath.push_back(entry.m_id);
    int n = BuildFunctionTree(item, entry.m_id);
    m_treePath.pop_back();
    // Here n is the child's result, so 1 means that nothing was inserted below the item.
    int image = entry.m_parentId.empty() ? kRootImage : (n == 1 ? kLeafImage : kBranchImage);
    m_tree.SetItemImage(item, image, image);
    total += n;
  }
  return total + 1;
}

void CMainView::RebuildFunctionTree() {
  // Items go before m_targets, since each one holds a pointer into that list.
  m_tree.DeleteAllItems();
  m_targets.clear();
  m_treePath.clear();
  BuildFunctionTree(TVI_ROOT, "");
  m_tree.Expand(m_tree.GetRootItem(), TVE_EXPAND);
}

// Must run before a page is navigated, so that its first request already carries the session of
// the current profile. It is called again after a new login, because the cookie then changes.
void CMainView::HandCookieToBrowser() {
  InternetSetCookieA(ServerUrl().c_str(), kSessionCookieName, theApp.m_profile.m_sessionCookie.c_str());
}

// Handles both double-click and Enter, and opens the selected item rather than the one under the
// mouse. A target is a native module's name, a full address or a path below the server; an empty
// one or kFlagOff marks an item that opens nothing.
void CMainView::OnFunctionTreeOpen(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  HTREEITEM item = m_tree.GetNextItem(nullptr, TVGN_CARET);
  if (!item) return;
  auto* stored = reinterpret_cast<const std::string*>(m_tree.GetItemData(item));
  // Copied, because the opening below should not depend on a string that RebuildFunctionTree may
  // release.
  std::string target = stored ? *stored : std::string();
  CString title = m_tree.GetItemText(item);
  if (target.empty() || target == kFlagOff) return;
  // The sale screen and the seat-assignment pane open as native modules in their own tabs.
  if (target == kSaleScreenTarget) {
    bool created = false;
    auto* sale = dynamic_cast<CTicketSaleDlg*>(OpenModuleTab(target.c_str(), title, new CTicketSaleDlg, false, &created));
    // The session is asked for only when the tab is new; choosing the item again just brings back
    // the screen with the work in it.
    if (sale && created) sale->PickSession();
    return;
  }
  if (target == kSeatAssignTarget) {
    bool created = false;
    auto* assign = dynamic_cast<CSeatAssignDlg*>(OpenModuleTab(target.c_str(), title, new CSeatAssignDlg, false, &created));
    if (assign && created) assign->PickSession();
    return;
  }
  // sizeof counts the terminating null, hence the - 1: only the scheme's own characters are
  // compared. A target that does not begin with them is taken as a path below the server's base
  // address.
  if (target.compare(0, sizeof(kHttpScheme) - 1, kHttpScheme) != 0) target = ServerUrl() + kPathSeparator + target;
  HandCookieToBrowser();
  // The address serves as the tab's name, so the same page is not opened twice; an existing tab is
  // selected without being loaded again.
  if (m_tabs.OpenPage(target.c_str(), title, nullptr, 0)) return;
  auto* page = new CWebPageDlg;
  m_tabs.OpenPage(target.c_str(), title, page, IDD_WEB_PAGE);
  page->Navigate(target.c_str());
}

// Callers pass a freshly made module before it is known whether the tab exists. If it does, that
// object is deleted at once, so only the returned pointer may be used afterwards. The result can
// be null when hosting fails, with created left false.
CWnd* CMainView::OpenModuleTab(const CString& name, const CString& title, CWnd* module, bool removeBorder, bool* created) {
  *created = false;
  if (m_tabs.OpenPage(name, title, nullptr, 0)) {
    delete module;
    return ActiveModule();
  }
  auto* host = new CScrollHostDlg;
  // Attach has to leave the module with a real window; otherwise no tab is opened and the caller
  // gets null.
  if (!CScrollHostDlg::Attach(this, module, host) || !::IsWindow(module->m_hWnd)) {
    delete host;
    return nullptr;
  }
  m_tabs.OpenPage(name, title, host, IDD_SCROLL_HOST);
  if (removeBorder) module->ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
  *created = true;
  // The new tab is active now, so this pass fits the module to its space.
  RecalcLayout();
  return module;
}

void CMainView::OpenSaleScreen(const CShowSession& session) {
  bool created = false;
  auto* sale =
      dynamic_cast<CTicketSaleDlg*>(OpenModuleTab(kSaleScreenTarget, kSaleScreenTitle, new CTicketSaleDlg, false, &created));
  // Unlike the tree's path, the session is set on an existing screen too, since the caller has
  // already chosen it.
  if (sale) sale->SetSession(session);
}

void CMainView::OpenHomePage() {
  std::string url = ServerUrl() + kHomePagePath;
  HandCookieToBrowser();
  if (m_tabs.OpenPage(url.c_str(), kHomePageTitle, nullptr, 0)) return;
  auto* page = new CWebPageDlg;
  m_tabs.OpenPage(url.c_str(), kHomePageTitle, page, IDD_WEB_PAGE);
  page->Navigate(url.c_str());
}

// Derives all positions from the client size. At 1000 x 700 the tree is 144 wide and 700 - 87 =
// 613 high, its right edge is 150, the toggle stands at x 152 and the tab area runs from 160 to
// 994 and from 47 to 660. Collapsed, the tree has no width, so the right edge is 6 and the tabs
// start at 16.
void CMainView::RecalcLayout() {
  // Size messages can arrive while the form is still being created, before the controls are bound,
  // so each window is tested before it is moved.
  if (::IsWindow(m_tree.m_hWnd)) {
    CRect client;
    GetClientRect(&client);
    int H = client.Height(), W = client.Width();
    int treeHeight = H - (kTreeTop + kBottomMargin);
    int width = m_treeCollapsed ? 0 : kTreeWidth;
    int right = kTreeLeft + width;
    m_tree.MoveWindow(kTreeLeft, kTreeTop, width, treeHeight);
    if (::IsWindow(m_toggle.m_hWnd))
      m_toggle.MoveWindow(right + 2, kTreeTop + treeHeight / 2 - kToggleHeight, kToggleWidth, kToggleHeight);
    m_tabs.SetArea(right + 10, kTreeTop, W - 6, H - kBottomMargin);
    if (::IsWindow(m_topBar.m_hWnd)) m_topBar.MoveWindow(0, 0, W, kStripHeight);
  }
  // The hosted module of the active tab is fitted, tested in the modules' fixed order; server
  // pages get no hook.
  if (::IsWindow(m_tabs.TabCtrl().m_hWnd)) {
    CWnd* module = ActiveModule();
    if (auto* sale = DYNAMIC_DOWNCAST(CTicketSaleDlg, module)) sale->FitToParent();
    else if (auto* assign = DYNAMIC_DOWNCAST(CSeatAssignDlg, module)) assign->FitToParent();
    else if (auto* layout = DYNAMIC_DOWNCAST(CSeatLayoutDlg, module)) layout->FitToParent();
    else if (auto* levels = DYNAMIC_DOWNCAST(CPriceLevelMapDlg, module)) levels->FitToParent();
    else if (auto* seats = DYNAMIC_DOWNCAST(CSessionSeatMapDlg, module)) seats->FitToParent();
  }
}

// The cast gives null for a server page and for a null page alike, so callers need only test the
// result, as their own casts do.
CWnd* CMainView::ActiveModule() {
  auto* host = DYNAMIC_DOWNCAST(CScrollHostDlg, m_tabs.GetActivePage());
  return host ? host->GetHosted() : nullptr;
}

// The module is created only if the tab is missing. The load then goes through ActiveModule, so a
// new and an already open editor take the same path and the open one switches to the requested
// layout.
void CMainView::OpenSeatLayout(std::string key, std::string layoutKey) {
  if (!m_tabs.OpenPage(kSeatLayoutTarget, kSeatLayoutTitle, nullptr, 0)) {
    auto* module = new CSeatLayoutDlg;
    auto* host = new CScrollHostDlg;
    CScrollHostDlg::Attach(this, module, host);
    m_tabs.OpenPage(kSeatLayoutTarget, kSeatLayoutTitle, host, IDD_SCROLL_HOST);
    module->ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
    RecalcLayout();
  }
  // Fed in both cases, on the module of the active page.
  CWnd* module = ActiveModule();
  if (auto* layout = DYNAMIC_DOWNCAST(CSeatLayoutDlg, module)) layout->LoadLayout(key, layoutKey);
}

void CMainView::OpenPriceLevelMap(std::string flag, std::string key, std::string session, std::string layout) {
  bool created = false;
  // The return value is not needed: the tab is the active one either way, and ActiveModule finds
  // its module, or null if hosting failed.
  OpenModuleTab(kPriceLevelMapTarget, kPriceLevelMapTitle, new CPriceLevelMapDlg, true, &created);
  // Fed in both cases, on the module of the active page.
  if (auto* map = DYNAMIC_DOWNCAST(CPriceLevelMapDlg, ActiveModule())) map->SetKeys(flag, key, session, layout);
}

void CMainView::OpenSessionSeatMap(std::string flag, std::string key, std::string session, std::string layout) {
  bool created = false;
  OpenModuleTab(kSessionSeatMapTarget, kSessionSeatMapTitle, new CSessionSeatMapDlg, true, &created);
  if (auto* map = DYNAMIC_DOWNCAST(CSessionSeatMapDlg, ActiveModule())) map->SetKeys(flag, key, session, layout);
}

// A server page is reloaded by its browser, which may not exist yet; a native module reloads its
// own data. With no tab open there is nothing to do.
LRESULT CMainView::RefreshActiveTab(WPARAM, LPARAM) {
  CWnd* page = m_tabs.GetActivePage();
  if (!page) return 1;
  if (auto* web = DYNAMIC_DOWNCAST(CWebPageDlg, page)) {
    if (web->m_pBrowserApp) web->m_pBrowserApp->Refresh();
    return 1;
  }
  CWnd* module = ActiveModule();
  if (auto* sale = DYNAMIC_DOWNCAST(CTicketSaleDlg, module)) sale->Reload();
  else if (auto* assign = DYNAMIC_DOWNCAST(CSeatAssignDlg, module)) assign->Reload();
  else if (auto* layout = DYNAMIC_DOWNCAST(CSeatLayoutDlg, module)) layout->Reload();
  else if (auto* levels = DYNAMIC_DOWNCAST(CPriceLevelMapDlg, module)) levels->Reload();
  else if (auto* seats = DYNAMIC_DOWNCAST(CSessionSeatMapDlg, module)) seats->Reload();
  return 1;
}

void CMainView::ToggleTreePanel() {
  // The negation yields 0 or 1, so the BYTE works as a flag. The button must change before or with
  // the layout, as both read it.
  m_treeCollapsed = !m_treeCollapsed;
  ApplyToggleState();
  RecalcLayout();
}

void CMainView::OnToggleClicked() { ToggleTreePanel(); }

// Reporting the background as erased stops Windows from clearing it first; OnPaint covers the
// whole client area in one copy, which avoids flicker.
BOOL CMainView::OnEraseBkgnd(CDC*) { return TRUE; }

// Draws everything into a memory bitmap and copies it to the screen at the end. Later steps paint
// over earlier ones: background, frames, bands, footer images, then the text.
void CMainView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* oldBitmap = memory.SelectObject(&canvas);
  memory.FillSolidRect(&client, kBackground);
  // With no brush, Rectangle draws just its outline and leaves the background inside it untouched.
  CGdiObject* oldBrush = memory.SelectStockObject(NULL_BRUSH);
  CRect r = client;
  for (COLORREF colour : {kOuterFrame, kInnerFrame}) {
    CPen pen(PS_INSIDEFRAME, 1, colour);
    CPen* oldPen = memory.SelectObject(&pen);
    memory.Rectangle(&r);
    // The pen must leave the device context before it goes out of scope, because a selected GDI
    // object cannot be deleted. The same holds for the band's pen below.
    memory.SelectObject(oldPen);
    // Each frame is drawn one pixel further in; after both, r is the client area less two pixels
    // on every side, and the bands start from there.
    r.DeflateRect(1, 1);
  }
  {
    CPen pen(PS_SOLID, 1, kBand);
    CPen* oldPen = memory.SelectObject(&pen);
    // Four one-pixel lines make each side band; on the left, with r.left at 2, they stand at x 2
    // to 5.
    for (int i = 0; i < 4; ++i) {
      memory.MoveTo(r.left + i, r.top);
      memory.LineTo(r.left + i, r.bottom);
      memory.MoveTo(r.right - i, r.top);
      memory.LineTo(r.right - i, r.bottom);
    }
    memory.SelectObject(oldPen);
  }
  memory.SelectObject(oldBrush);
  memory.FillSolidRect(CRect(r.left, r.bottom - 9, r.right, r.bottom), kBand);
  {
    // The inner block ends the Graphics object before plain GDI draws on the same device context
    // again, so that the two do not mix.
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    // A width of 0 also filters out an image object whose file could not be loaded.
    if (m_footerLeft && m_footerLeft->GetWidth() > 0)
      graphics.DrawImage(m_footerLeft, -2, client.bottom - static_cast<int>(m_footerLeft->GetHeight()));
    if (m_footerRight && m_footerRight->GetWidth() > 0)
      graphics.DrawImage(m_footerRight, client.right + 2 - static_cast<int>(m_footerRight->GetWidth()),
                         client.bottom - static_cast<int>(m_footerRight->GetHeight()));
  }
  memory.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  memory.SetBkMode(TRANSPARENT);
  CRect footer(client.left, client.bottom - 30, client.right, client.bottom);
  // Without DT_SINGLELINE, DT_VCENTER leaves the text at the top of the band above the frame.
  memory.DrawText(kFooterText, -1, &footer, DT_CENTER | DT_VCENTER);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // Canvas is destroyed before memory, being declared later, so it has to be deselected while both
  // still exist.
  memory.SelectObject(oldBitmap);
}

// Runs every five seconds and does nothing if the login did not use the key or Verify succeeds.
// Otherwise it hides the main window and asks for a new login. On success the same operator keeps
// the open tabs, while another one starts with a fresh tree and home page.
void CMainView::CheckKey() {
  if (!theApp.m_bTokenixLogin || m_tokenix.Verify(this)) return;
  CWnd* main = AfxGetMainWnd();
  if (main) main->ShowWindow(SW_HIDE);
  // DoModal handles messages, so the timer keeps firing while the login dialog is open; without
  // the guard each tick would open another dialog on top.
  if (m_reloginGuard) return;
  m_reloginGuard = 1;
  // Taken before the profile is overwritten below, or the comparison could not tell a change of
  // operator.
  std::string previousUser = theApp.m_profile.m_userId;
  CLoginDlg dialog;
  INT_PTR result = dialog.DoModal();
  if (result != IDOK) {
    KillTimer(kKeyCheckTimer);
    // Posted, not sent, so this method finishes before the window goes. As a plain WM_CLOSE it
    // also skips the frame's exit question, which hangs on the system close command.
    if (main) main->PostMessage(WM_CLOSE);
  }
  CSessionProfile::CopyFrom(theApp.m_profile, dialog.m_profile);
  theApp.m_bTokenixLogin = dialog.m_bTokenixLogin;
  if (result == IDOK) {
    // The browser's pages and the keep-alive page go on with the new session only.
    HandCookieToBrowser();
    if (theApp.m_profile.m_userId != previousUser) {
      // Another operator: nothing of the previous one's work stays open.
      CloseAllTabs();
      RebuildFunctionTree();
      m_topBar.SetWelcome(theApp.m_profile.m_userName);
      // Works only after the tabs were closed: a home page tab left open would just be selected,
      // still showing the previous operator's page.
      OpenHomePage();
    }
  }
  if (main) main->ShowWindow(SW_SHOW);
  m_reloginGuard = 0;
}

// Loads the keep-alive address each minute in a page of its own, created on the first tick and
// again if its window has gone.
void CMainView::TouchKeepAlive() {
  if (!m_keepAlive || !::IsWindow(m_keepAlive->m_hWnd)) {
    delete m_keepAlive;
    m_keepAlive = new CWebPageDlg;
    m_keepAlive->Create(IDD_WEB_PAGE, this);
  }
  // With no width or height the page stays out of sight while it loads.
  m_keepAlive->MoveWindow(0, 0, 0, 0);
  m_keepAlive->Navigate((ServerUrl() + kKeepAlivePath).c_str());
}

void CMainView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kKeyCheckTimer) CheckKey();
  else if (nIDEvent == kKeepAliveTimer) TouchKeepAlive();
  CFormView::OnTimer(nIDEvent);
}

// wParam is either one of the two close constants or a page index. For the constants the tab item
// is removed here together with its page; for an index only ClosePage is called.
LRESULT CMainView::OnCloseModuleTab(WPARAM wParam, LPARAM lParam) {
  if (wParam == CLOSE_CURRENT_TAB || wParam == CLOSE_CURRENT_TAB_SHOW_FIRST) {
    // The module's own tab is closed, whichever tab is current when the message arrives.
    int index = lParam ? m_tabs.FindPageOf(reinterpret_cast<HWND>(lParam)) : m_tabs.TabCtrl().GetCurSel();
    // No tab belongs to that window, or none is selected.
    if (index < 0) return 1;
    m_tabs.TabCtrl().DeleteItem(index);
    m_tabs.ClosePage(index);
    if (wParam == CLOSE_CURRENT_TAB_SHOW_FIRST) {
      if (CWnd* first = GetWindow(GW_CHILD)) first->ShowWindow(SW_SHOW);
    }
    return 1;
  }
  m_tabs.ClosePage(static_cast<int>(wParam));
  return 1;
}

LRESULT CMainView::OnTabSelected(WPARAM, LPARAM) {
  m_tabs.ShowSelectedPage();
  return 1;
}

// Returns 0 when there is no text or it cannot be used as XML, and 1 otherwise, even for an
// unknown code, which is only logged.
LRESULT CMainView::OnWebCommand(WPARAM wParam, LPARAM lParam) {
  // The receiver owns the command text, whatever becomes of it.
  std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
  if (!text) return 0;
  int code = static_cast<int>(wParam);
  auto ignore = [&](const char* why) {
    LogTrace(kWebCommandLogChannel, "OnWebCommand", 7, kWebCommandIgnoredFormat, why, text->c_str());
  };
  // Handled before the XML is loaded, because the text of this command is an address.
  if (code == WEB_CMD_POPUP_PAGE) {
    LogTrace(kWebCommandLogChannel, "OnWebCommand", 7, kWebCommandTakenFormat, code, text->c_str());
    OpenPopupPage(PopupAddress(*text));
    return 1;
  }
  CMSXMLDoc doc;
  CommandXml loaded = LoadCommandXml(doc, *text);
  if (loaded != CommandXml::Loaded) {
    ignore(loaded == CommandXml::Refused ? kWebCommandWithDocumentType : kWebCommandNotXml);
    return 0;
  }
  // What the view acts on, as it read it: the same whether WebKit or the stand-in sent it.
  if (code >= WEB_CMD_OPEN_SALE && code <= WEB_CMD_OPEN_SESSION_SEAT_MAP)
    LogTrace(kWebCommandLogChannel, "OnWebCommand", 7, kWebCommandTakenFormat, code, text->c_str());
  switch (code) {
    case WEB_CMD_OPEN_SALE: {
      CShowSession session;
      // The ten fields and the attribute names correspond by index, so their order must stay the
      // same on both sides.
      for (int i = 0; i < 10; ++i) session.field[i] = CommandValue(doc, kSaleCommandNode, kSessionAttrNames[i]);
      OpenSaleScreen(session);
      break;
    }
    case WEB_CMD_OPEN_LAYOUT:
      OpenSeatLayout(CommandValue(doc, kLayoutCommandNode, kItemAttrAreaKey),
                     CommandValue(doc, kLayoutCommandNode, kCmdAttrLayoutKey));
      break;
    case WEB_CMD_OPEN_LAYOUT_COMPOSED: {
      auto value = [&](const char* attribute) { return CommandValue(doc, kLayoutCommandNode, attribute); };
      // Same editor as the command above, but the layout key is put together from six attributes
      // instead of being sent whole.
      OpenSeatLayout(value(kItemAttrAreaKey),
                     ComposedLayoutKey(value(kCmdAttrPart1), value(kCmdAttrPart2), value(kSessionAttrNames[0]),
                                       value(kCmdAttrLayoutId), value(kItemAttrRows), value(kItemAttrColumns)));
      break;
    }
    case WEB_CMD_OPEN_PRICE_LEVEL_MAP: {
      auto value = [&](const char* attribute) { return CommandValue(doc, kPriceLevelCommandNode, attribute); };
      std::string key = value(kItemAttrAreaKey), flag = value(kCmdAttrFlag);
      std::string session = value(kSessionAttrNames[0]), layout = value(kCmdAttrLayoutId);
      // Any flag but kFlagOff opens the native map, and the page address is then not read.
      if (flag != kFlagOff) {
        OpenPriceLevelMap(flag, key, session, layout);
        break;
      }
      // An area sold by quantity: the server's page in a modal popup.
      std::string page = value(kCmdAttrPageUrl);
      // Replaces each occurrence of the escape. The search resumes behind the inserted text, so a
      // replacement is not examined again and the loop must end.
      for (size_t at = 0; (at = page.find(kPageUrlEscape, at)) != std::string::npos; at += sizeof(kTitleReplaceFrom) - 1)
        page.replace(at, sizeof(kPageUrlEscape) - 1, kTitleReplaceFrom);
      CWebPopupDlg popup(this);
      popup.m_url = (ServerUrl() + kPathSeparator + page).c_str();
      popup.m_title = kPriceLevelPageTitle;
      popup.DoModal();
      break;
    }
    case WEB_CMD_OPEN_SESSION_SEAT_MAP: {
      auto value = [&](const char* attribute) { return CommandValue(doc, kSeatMapCommandNode, attribute); };
      OpenSessionSeatMap(value(kCmdAttrFlag), value(kItemAttrAreaKey), value(kSessionAttrNames[0]), value(kCmdAttrLayoutId));
      break;
    }
    default: ignore(kWebCommandUnknownCode); break;
  }
  return 1;
}

void CMainView::OpenPopupPage(const std::string& address) {
  std::string url = ServerUrl() + kPathSeparator + address;
  auto* popup = new CWebPageDlg;
  if (!popup->Create(IDD_WEB_PAGE, this)) {
    // Until FreeWhenClosed is called the object still belongs to this method, so a failed creation
    // has to free it here.
    delete popup;
    return;
  }
  // A top-level window of its own from here on, destroyed and freed when it is closed.
  popup->FreeWhenClosed();
  popup->MoveWindow(0, 0, CWebPopupDlg::kWidth, CWebPopupDlg::kHeight);
  // The template is created as a child window and turned into a captioned popup. The size is set
  // first, so that CenterWindow works with the final measures.
  popup->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION, SWP_FRAMECHANGED);
  popup->SetWindowText(kPopupPageTitle);
  popup->Navigate(url.c_str());
  popup->CenterWindow();
  popup->ShowWindow(SW_SHOW);
}

// The close is only posted, so the log entry is written before the window handles it. The exit
// question does not appear on this path.
void CMainView::Logout() {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
  WriteDailyLog(kLogCategoryInfo,
                theApp.m_profile.m_userName + kLogNameSeparator + theApp.m_profile.m_userId + kLogLogoutSuffix);
}

void CMainView::SwitchUser() {
  // This process is still running when the launcher starts, since the close message waits until
  // the current handler returns.
  Logout();
  // The launcher waits for this process to end, so that a pending update can replace its files.
  std::string parameters = kRestartWaitParameter + std::to_string(::GetCurrentProcessId());
  CString program = GetAppDir() + kRestartProgramFile;
  ::ShellExecuteA(::GetDesktopWindow(), kOpenVerb, program, parameters.c_str(), "", SW_SHOWMAXIMIZED);
}

void CMainView::CloseAllTabs() { m_tabs.CloseAllPages(); }

void CMainView::OnSize(UINT nType, int cx, int cy) {
  CFormView::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CMainView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  RecalcLayout();
  CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CMainView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  RecalcLayout();
  CFormView::OnVScroll(nSBCode, nPos, pScrollBar);
}

// Tabs and the keep-alive window are closed while the view's own window still exists. The
// keep-alive object itself stays until the destructor deletes it, so it must not free itself as a
// popup page does.
void CMainView::OnDestroy() {
  m_tabs.CloseAllPages();
  if (m_keepAlive && ::IsWindow(m_keepAlive->m_hWnd)) m_keepAlive->DestroyWindow();
  CFormView::OnDestroy();
  KillTimer(kKeyCheckTimer);
  KillTimer(kKeepAliveTimer);
}
