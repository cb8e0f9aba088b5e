/*
 * Runs a map dialog from a template held in memory and leaves the real work to the shared map
 * helpers. A selection event from the grid is counted and passed to ToggleMapMarks together with
 * the reply and the marked list; painting later reads the same reply and list to draw the legend.
 * The test fills the public members itself, and the grid can be used only once data exchange has
 * bound it.
 */
#include "MapTestWindow.h"

#include "winlayer/ControlHost.h"

namespace {
// The grid sits at x 185, y 60 as in the map windows; control 1012 is the caption the titles
// are placed against.
const winlayer::DialogTemplate kTemplate{
    kMapTestTemplate, 0, 0, 572, 374, WS_POPUP | WS_VISIBLE, 0, "", "", 0,
    {
        {"Static", 1012, "", 9, 4, 60, 10, WS_VISIBLE},
        {winlayer::kOleControlHostClass, 1000, "{165A9F98-619E-4664-A0D5-4842904B2DB0}", 106, 32, 460, 336,
         WS_VISIBLE | WS_TABSTOP},
    }};
// Registered during static initialisation, so the template is there before a test creates the
// dialog by its number.
winlayer::ResourceRegistration g_template(kTemplate);
}  // namespace

BEGIN_MESSAGE_MAP(CMapTestWindow, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CMapTestWindow, CDialog)
  ON_EVENT(CMapTestWindow, 1000, kGridEventSelChange, OnGridSelChange, VTS_NONE)
END_EVENTSINK_MAP()

void CMapTestWindow::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1000, m_grid);
}

void CMapTestWindow::OnGridSelChange() {
  ++m_selectionEvents;
  ToggleMapMarks(m_grid, m_reply, m_marked, this);
}

void CMapTestWindow::OnPaint() {
  PaintDoubleBuffered(this, [this](HDC dc, const RECT& client) {
    LegendPainting layout;
    layout.client = client;
    // GetWindowRect answers in screen coordinates, while the legend is drawn in client ones, hence
    // the conversion before the caption's edges are copied.
    RECT caption = {};
    GetDlgItem(1012)->GetWindowRect(&caption);
    ScreenToClient(&caption);
    layout.titleTop = caption.top;
    layout.titleBottom = caption.bottom;
    layout.titleRight = caption.right;
    layout.session = &m_session;
    layout.area = &m_area;
    layout.mapCaption = "座位图";
    DrawMapLegend(dc, layout, m_reply, m_marked);
  });
}

void CMapTestWindow::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  PlaceMapGrid(this, m_grid, 185, 60);
}

// The base class runs first for what it does to the device context; its brush is dropped in favour
// of the one from m_brush.
HBRUSH CMapTestWindow::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  return m_brush.Answer(pDC->GetSafeHdc());
}
