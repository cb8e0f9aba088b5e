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
winlayer::ResourceRegistration g_template(kTemplate);
}  // namespace

BEGIN_MESSAGE_MAP(CMapTestWindow, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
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
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(m_hWnd, &ps);
  RECT client = {};
  GetClientRect(&client);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  LegendPainting layout;
  layout.client = client;
  RECT caption = {};
  GetDlgItem(1012)->GetWindowRect(&caption);
  ScreenToClient(&caption);
  layout.titleTop = caption.top;
  layout.titleBottom = caption.bottom;
  layout.titleRight = caption.right;
  layout.session = &m_session;
  layout.area = &m_area;
  layout.mapCaption = "座位图";
  DrawMapLegend(memory, layout, m_reply, m_marked);
  ::BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::EndPaint(m_hWnd, &ps);
}
