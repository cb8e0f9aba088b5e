/*
 * Shows a content dialog under a clickable header and folds it away on request. Create makes the
 * panel window, then the content inside it, and ends in Place, which computes every later size
 * too. A press on the state button flips m_collapsed and runs Place again, so both painting and
 * sizing follow that one flag. The parent is told last, after the panel and, for kind 1, the
 * parent's own window have their new sizes.
 */
#include "CollapsiblePanel.h"

#include "AppPaths.h"
#include "SkinImages.h"
#include "gdiplus.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CCollapsiblePanel, CDialog)

namespace {

// The state button sits at (60, 3) in the header; a click counts inside (60, 3)-(78, 22).
constexpr int kButtonLeft = 60;
constexpr int kButtonTop = 3;
constexpr int kButtonRight = 78;
constexpr int kButtonBottom = 22;
constexpr int kTitleLeft = 5;
// How far a kind-1 owner grows or shrinks when its panel opens or closes.
constexpr int kOwnerStep = 250;

const winlayer::DialogTemplate kTemplate{
    kCollapsiblePanelTemplate, 0, 0, 200, 14, WS_CHILD | WS_CLIPCHILDREN | DS_CONTROL, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_template(kTemplate);

}  // namespace

BEGIN_MESSAGE_MAP(CCollapsiblePanel, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CCollapsiblePanel::CCollapsiblePanel() : CDialog(kCollapsiblePanelTemplate, nullptr) {}

CCollapsiblePanel::~CCollapsiblePanel() {
  // The panel owns its three pictures, and deleting a null one does nothing. m_content is not
  // deleted because it belongs to the owner.
  delete m_headerImage;
  delete m_collapsedImage;
  delete m_expandedImage;
}

bool CCollapsiblePanel::InStateButton(POINT point) {
  return point.x >= kButtonLeft && point.x < kButtonRight && point.y >= kButtonTop && point.y < kButtonBottom;
}

// The title and the content are stored before the window exists. The content needs the panel's
// window as its parent, so it is created second. A null content is allowed and gives a panel of
// the header alone.
BOOL CCollapsiblePanel::Create(CString title, int left, int top, int right, CDialog* content, CWnd* owner) {
  m_title = title;
  m_content = content;
  if (!CDialog::Create(kCollapsiblePanelTemplate, owner)) return FALSE;
  if (content && !content->Create(content->GetTemplateId(), this)) return FALSE;
  Place(RECT{left, top, right, 0}, FALSE);
  return TRUE;
}

BOOL CCollapsiblePanel::OnInitDialog() {
  CDialog::OnInitDialog();
  // A second run of the dialog set-up must not leave the first pictures behind.
  delete m_headerImage;
  delete m_collapsedImage;
  delete m_expandedImage;
  m_headerImage = LoadGdiplusImage(GetPanelImagePath1());
  m_collapsedImage = LoadGdiplusImage(GetPanelImagePath2());
  m_expandedImage = LoadGdiplusImage(GetPanelImagePath3());
  return TRUE;
}

void CCollapsiblePanel::Place(RECT r, BOOL keepPosition) {
  const int width = r.right - r.left;
  int contentHeight = 0;
  // The content keeps its own client height and only its width follows r. Without a content window
  // the height counts as 0.
  if (m_content && ::IsWindow(m_content->m_hWnd)) {
    RECT client = {};
    m_content->GetClientRect(&client);
    contentHeight = client.bottom - client.top;
    m_content->SetWindowPos(nullptr, 0, kPanelHeaderHeight, width, contentHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  // A content 100 pixels high gives a panel of 124 when expanded and 24 when collapsed. The
  // content is not hidden in the collapsed state: it stays at y 24, outside the panel's height,
  // and is clipped.
  const int height = m_collapsed ? kPanelHeaderHeight : contentHeight + kPanelHeaderHeight;
  UINT flags = SWP_NOZORDER | SWP_SHOWWINDOW | (keepPosition ? SWP_NOMOVE : 0);
  SetWindowPos(nullptr, r.left, r.top, width, height, flags);
}

void PlacePanelInRect(const RECT* r, CCollapsiblePanel* panel) {
  if (r && panel) panel->Place(*r, FALSE);
}

ICollapsibleOwner* CCollapsiblePanel::Owner() const {
  // Only a parent with a permanent CWnd object that implements ICollapsibleOwner is found;
  // otherwise the result is null, which OnHeaderClick checks.
  return dynamic_cast<ICollapsibleOwner*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

// TRUE tells Windows the background is done. OnPaint covers the whole header itself, so erasing
// first would only make it flicker.
BOOL CCollapsiblePanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CCollapsiblePanel::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect header(0, 0, client.Width(), kPanelHeaderHeight);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, header.Width(), header.Height());
  CBitmap* oldBitmap = memory.SelectObject(&canvas);
  memory.FillSolidRect(&header, RGB(0xFF, 0xFF, 0xFF));
  {
    // The inner block ends the life of the Graphics object before GDI draws the title on the same
    // device context. A picture that is missing or has no width is skipped, leaving the white
    // ground.
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    if (m_headerImage && m_headerImage->GetWidth() > 0)
      graphics.DrawImage(m_headerImage, 0, 0, header.Width(), header.Height());
    Gdiplus::Image* state = m_collapsed ? m_collapsedImage : m_expandedImage;
    if (state && state->GetWidth() > 0) graphics.DrawImage(state, kButtonLeft, kButtonTop);
  }
  CFont* oldFont = memory.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  memory.SetBkMode(TRANSPARENT);
  CRect title(kTitleLeft, 0, header.right, header.bottom);
  memory.DrawText(m_title, -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc.BitBlt(0, 0, header.Width(), header.Height(), &memory, 0, 0, SRCCOPY);
  // The old objects go back before the locals are destroyed, since a bitmap still selected into a
  // device context cannot be deleted.
  memory.SelectObject(oldFont);
  memory.SelectObject(oldBitmap);
}

void CCollapsiblePanel::OnLButtonDown(UINT nFlags, CPoint point) {
  OnHeaderClick(point);
  CDialog::OnLButtonDown(nFlags, point);
}

void CCollapsiblePanel::OnHeaderClick(CPoint point) {
  if (InStateButton(point)) {
    // The flag must flip before Place, which reads it for the height. With keepPosition TRUE only
    // the width of the client rectangle counts, not its zero origin.
    m_collapsed = !m_collapsed;
    CRect client;
    GetClientRect(&client);
    Place(client, TRUE);
    ICollapsibleOwner* owner = Owner();
    if (m_ownerKind == 1) {
      if (CWnd* parent = GetParent()) {
        CRect place;
        parent->GetWindowRect(&place);
        // MoveWindow takes a child's place in its parent's client coordinates but a top-level
        // window's in screen coordinates, so only a child's rectangle is converted.
        if (parent->GetStyle() & WS_CHILD) {
          if (CWnd* outer = parent->GetParent()) outer->ScreenToClient(&place);
        }
        place.bottom += m_collapsed ? -kOwnerStep : kOwnerStep;
        parent->MoveWindow(&place);
      }
    }
    if ((m_ownerKind == 0 || m_ownerKind == 1) && owner) owner->RecalcLayout();
    Invalidate();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}
