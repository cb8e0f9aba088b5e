// The drawing-object and device-context wrappers, and the temporary wrappers of the handle map.
#include <cstring>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include "MfcState.h"
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// Temporary wrappers, one per handle and class, kept until the next idle pass or the thread's
// end. They forget their handle before they go, so they never delete what they wrap.
struct TempObjects {
  // The class is part of the key, so one handle asked for as CPen and as CGdiObject gets two
  // separate wrappers. That is what makes the static_cast in Temporary valid.
  std::map<std::pair<const void*, std::type_index>, std::unique_ptr<CObject>> objects;
  void Clear() {
    // The wrappers are moved out first, so the shared map is already empty while they are
    // destroyed. The clear that follows is needed because a moved-from map has no guaranteed
    // content.
    auto taken = std::move(objects);
    objects.clear();
    for (auto& entry : taken) {
      // Wrappers of drawing objects and DCs would otherwise delete their handles in their
      // destructors, which run when taken goes out of scope.
      if (auto* gdi = dynamic_cast<CGdiObject*>(entry.second.get())) gdi->m_hObject = nullptr;
      if (auto* dc = dynamic_cast<CDC*>(entry.second.get())) dc->m_hDC = dc->m_hAttribDC = nullptr;
      if (auto* menu = dynamic_cast<CMenu*>(entry.second.get())) menu->m_hMenu = nullptr;
    }
  }
  // The map must not be destroyed with handles still in its wrappers, so the handles are cleared
  // here as well.
  ~TempObjects() { Clear(); }
};

// As the window map, a thread whose temporary objects are gone (at exit) uses one that never is.
thread_local bool t_tempsGone = false;

// The derived destructor runs before the base one, so the flag is already set while the remaining
// wrappers are cleared.
struct ThreadTemps : TempObjects {
  ~ThreadTemps() { t_tempsGone = true; }
};

// Gives the calling thread its own map. Once that map has gone, the fallback is one allocated with
// new and never destroyed, so late calls during exit still have somewhere to put a wrapper.
TempObjects& Temps() {
  thread_local ThreadTemps temps;
  if (!t_tempsGone) return temps;
  static auto* late = new TempObjects;
  return *late;
}

// Finds or makes the wrapper for a handle, with set storing the handle in a new one. Repeated
// calls for the same handle and class return the same pointer until the map is cleared. The map
// owns the object, so callers must neither delete it nor keep it beyond that point.
template <class T, class Setter>
T* Temporary(const void* handle, Setter set) {
  // A null handle gets no wrapper, so a failed GDI call turns into a null pointer in the
  // FromHandle methods.
  if (!handle) return nullptr;
  auto key = std::make_pair(handle, std::type_index(typeid(T)));
  auto it = Temps().objects.find(key);
  if (it != Temps().objects.end()) return static_cast<T*>(it->second.get());
  auto object = std::make_unique<T>();
  set(*object);
  T* raw = object.get();
  Temps().objects[key] = std::move(object);
  return raw;
}

template <class T>
T* TemporaryGdi(HGDIOBJ handle) {
  return Temporary<T>(handle, [handle](T& object) { object.m_hObject = handle; });
}

// Lets the methods below take null object pointers, which reach GDI as null handles.
HGDIOBJ HandleOf(const CGdiObject* object) { return object ? object->m_hObject : nullptr; }
HDC HandleOf(const CDC* dc) { return dc ? dc->m_hDC : nullptr; }

}  // namespace

namespace afxstate {
// Ends every temporary wrapper of this thread at once, including those for DCs and menus, because
// they share one map. Pointers obtained from FromHandle are invalid afterwards.
void DeleteTempGdiObjects() { Temps().Clear(); }
}  // namespace afxstate

// ---------------------------------------------------------------------------------------------
CGdiObject::~CGdiObject() { DeleteObject(); }
CGdiObject::operator HGDIOBJ() const { return this ? m_hObject : nullptr; }
HGDIOBJ CGdiObject::GetSafeHandle() const { return this ? m_hObject : nullptr; }

// Takes over the handle, which the destructor will delete. A null handle is refused, so the
// creation methods can pass a GDI result straight in and return FALSE when GDI failed.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  // An object that already holds a handle keeps it, as on the original platform.
  if (m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

// Hands ownership back to the caller: nothing is deleted, and the wrapper is empty and can be
// attached again.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detaching first leaves the wrapper empty whatever GDI answers, so a second call, or the
  // destructor, finds nothing to delete.
  return ::DeleteObject(Detach());
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ object) { return TemporaryGdi<CGdiObject>(object); }
void PASCAL CGdiObject::DeleteTempMap() { Temps().Clear(); }
CPen* PASCAL CPen::FromHandle(HPEN hPen) { return TemporaryGdi<CPen>(hPen); }
CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush) { return TemporaryGdi<CBrush>(hBrush); }
CFont* PASCAL CFont::FromHandle(HFONT hFont) { return TemporaryGdi<CFont>(hFont); }
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap) { return TemporaryGdi<CBitmap>(hBitmap); }
CRgn* PASCAL CRgn::FromHandle(HRGN hRgn) { return TemporaryGdi<CRgn>(hRgn); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return Attach(::CreatePatternBrush(static_cast<HBITMAP>(HandleOf(pBitmap))));
}

// Here lfHeight counts tenths of a point and is converted to pixels at the DC's vertical
// resolution. A 10-point font is 100; at 96 dpi that is (100 * 96 + 360) / 720 = 13, stored as
// -13. Adding 360, half the divisor, rounds to the nearest pixel.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  if (!lpLogFont) return FALSE;
  // A copy is changed, so the caller's structure keeps its height in tenths of a point.
  LOGFONT font = *lpLogFont;
  // Without a DC the screen's resolution is used. That DC is borrowed and released below, while
  // one passed in stays with the caller.
  HDC dc = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
  int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (!pDC && dc) ::ReleaseDC(nullptr, dc);
  // A resolution that cannot be used falls back to 96, so the font does not end up with height 0.
  if (dpi <= 0) dpi = 96;
  // Tenths of a point to a character height in pixels (negative: without internal leading).
  font.lfHeight = -static_cast<LONG>((static_cast<long long>(lpLogFont->lfHeight) * dpi + 360) / 720);
  return CreateFontIndirect(&font);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT font{};
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfHeight = nPointSize;
  // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so a longer name is cut
  // short and still ends with a zero.
  if (lpszFaceName) std::strncpy(font.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&font, pDC);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(HandleOf(pDC), nWidth, nHeight));
}

// The size in pixels is read from the bitmap itself. An empty wrapper or a failed query gives 0 by
// 0.
CSize CBitmap::GetBitmapDimension() const {
  BITMAP info{};
  if (!m_hObject || !::GetObjectA(m_hObject, sizeof info, &info)) return CSize(0, 0);
  return CSize(info.bmWidth, info.bmHeight);
}

// The result replaces the contents of this region, which must already hold a region handle; GDI
// does not create one here. The return value is the kind of region that resulted, or ERROR.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
  return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(HandleOf(pRgn1)),
                      static_cast<HRGN>(HandleOf(pRgn2)), nCombineMode);
}

// ---------------------------------------------------------------------------------------------
// A DC still attached when its object goes is deleted, as on the original platform; the
// paint and client DCs detach theirs first.
CDC::~CDC() {
  if (m_hDC) ::DeleteDC(Detach());
}

CDC::operator HDC() const { return this ? m_hDC : nullptr; }
HDC CDC::GetSafeHdc() const { return this ? m_hDC : nullptr; }

// Drawing and attribute handles are set together, and Detach clears them together. As with drawing
// objects, a handle already held is not replaced.
BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return dc;
}

// The wrapper only borrows the DC: clearing the temporary map resets both handles before its
// destructor could delete it.
CDC* PASCAL CDC::FromHandle(HDC dc) {
  return Temporary<CDC>(dc, [dc](CDC& object) { object.m_hDC = object.m_hAttribDC = dc; });
}

void PASCAL CDC::DeleteTempMap() { Temps().Clear(); }

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  return Attach(::CreateCompatibleDC(HandleOf(pDC)));
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Returns the previously selected pen in a temporary wrapper, so callers can select it back before
// deleting their own. That wrapper lasts only until the temporary map is cleared, so code that
// restores later should keep the handle instead. The brush, font and bitmap versions work alike.
CPen* CDC::SelectObject(CPen* pPen) { return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, HandleOf(pPen)))); }
CBrush* CDC::SelectObject(CBrush* pBrush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, HandleOf(pBrush))));
}
CFont* CDC::SelectObject(CFont* pFont) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, HandleOf(pFont))));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, HandleOf(pBitmap))));
}
// Regions differ from the other objects: the result is a region type, not the previous object, and
// a null region removes the clipping.
int CDC::SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(HandleOf(pRgn))); }
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, HandleOf(pObject)));
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

// The old origin is returned so that the caller can restore it. It starts at 0,0, which is also
// the result if GDI fails; the similar methods below follow the same pattern.
CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
  POINT old{0, 0};
  ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
  return old;
}
CPoint CDC::GetViewportOrg() const {
  POINT origin{0, 0};
  ::GetViewportOrgEx(m_hDC, &origin);
  return origin;
}
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}

int CDC::SelectClipRgn(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(HandleOf(pRgn))); }

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetCurrentPosition() const {
  POINT position{0, 0};
  ::GetCurrentPositionEx(m_hDC, &position);
  return position;
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(HandleOf(pBrush))); }
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(HandleOf(pBrush))); }

// Draws an empty string with an opaque background, which fills the rectangle without creating or
// selecting a brush.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  // Through the background colour, as the original does: the DC's background colour changes.
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, clr);
}

// Draws a one-pixel frame in two colours. For 0,0 with size 10 by 5, the top covers columns 0 to 8
// and the left side rows 0 to 3, so the second colour gets both shared corners, at 9,0 and 0,4.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  // A negative extent counts back from the far edge: with x 0 and cx 10 the rectangle runs from 10
  // to 9, which is column 9. The bottom line is built the same way.
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
             clrBottomRight);
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
  return ::FillRgn(m_hDC, static_cast<HRGN>(HandleOf(pRgn)), static_cast<HBRUSH>(HandleOf(pBrush)));
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
  return ::FrameRgn(m_hDC, static_cast<HRGN>(HandleOf(pRgn)), static_cast<HBRUSH>(HandleOf(pBrush)), nWidth, nHeight);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
  return ::BitBlt(m_hDC, x, y, nWidth, nHeight, HandleOf(pSrcDC), xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
  return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, HandleOf(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, UINT clrTransparent) {
  return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, HandleOf(pSrcDC), xSrc, ySrc, nSrcWidth,
                          nSrcHeight, clrTransparent);
}

// Text is measured with the font selected in the attribute DC, or in the drawing DC if there is
// none. A failed measurement gives 0 by 0.
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
  SIZE size{0, 0};
  ::GetTextExtentPoint32A(m_hAttribDC ? m_hAttribDC : m_hDC, lpszString, nCount, &size);
  return size;
}

// ---------------------------------------------------------------------------------------------
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(CWnd::HandleOf(pWnd)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

// Detaching first keeps ~CDC from deleting a DC that belongs to BeginPaint. EndPaint needs the
// same window and paint structure, which is why both are members.
CPaintDC::~CPaintDC() {
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(CWnd::HandleOf(pWnd)) { Attach(::GetDC(m_hWnd)); }

// A DC from GetDC must be released, not deleted. Detach supplies the handle and empties the base
// object in one step, so ~CDC has nothing left to delete. The window handle was kept from the
// constructor for this call.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(CWnd::HandleOf(pWnd)) { Attach(::GetWindowDC(m_hWnd)); }

// The same release as for the client DC, here for a DC that covers the whole window including its
// frame.
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// ---------------------------------------------------------------------------------------------
CMenu::operator HMENU() const { return this ? m_hMenu : nullptr; }
HMENU CMenu::GetSafeHmenu() const { return this ? m_hMenu : nullptr; }

// The temporary wrapper shares the map of the drawing objects and DCs, so it disappears with them
// at the next clearing.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  return Temporary<CMenu>(hMenu, [hMenu](CMenu& object) { object.m_hMenu = hMenu; });
}

BOOL CMenu::AppendMenu(UINT, UINT_PTR, LPCTSTR) {
  if (!m_hMenu) return FALSE;
  ++m_count;
  return TRUE;
}
