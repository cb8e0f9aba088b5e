// The drawing-object wrappers: handle ownership and the temporary objects of the handle map.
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
IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// Temporary wrappers, one per handle and class, kept until the next idle pass or the thread's end.
struct TempObjects {
  std::map<std::pair<const void*, std::type_index>, std::unique_ptr<CObject>> objects;
  void Clear() {
    auto taken = std::move(objects);
    objects.clear();
    for (auto& entry : taken) {
      if (auto* gdi = dynamic_cast<CGdiObject*>(entry.second.get())) gdi->m_hObject = nullptr;
      if (auto* dc = dynamic_cast<CDC*>(entry.second.get())) dc->m_hDC = dc->m_hAttribDC = nullptr;
      if (auto* menu = dynamic_cast<CMenu*>(entry.second.get())) menu->m_hMenu = nullptr;
    }
  }
  ~TempObjects() { Clear(); }
};

thread_local TempObjects t_temps;

template <class T, class Setter>
T* Temporary(const void* handle, Setter set) {
  if (!handle) return nullptr;
  auto key = std::make_pair(handle, std::type_index(typeid(T)));
  auto it = t_temps.objects.find(key);
  if (it != t_temps.objects.end()) return static_cast<T*>(it->second.get());
  auto object = std::make_unique<T>();
  set(*object);
  T* raw = object.get();
  t_temps.objects[key] = std::move(object);
  return raw;
}

template <class T>
T* TemporaryGdi(HGDIOBJ handle) {
  return Temporary<T>(handle, [handle](T& object) { object.m_hObject = handle; });
}

}  // namespace

namespace afxstate {
void DeleteTempGdiObjects() { t_temps.Clear(); }
}  // namespace afxstate

CGdiObject::~CGdiObject() { DeleteObject(); }
CGdiObject::operator HGDIOBJ() const { return this ? m_hObject : nullptr; }
HGDIOBJ CGdiObject::GetSafeHandle() const { return this ? m_hObject : nullptr; }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  m_hObject = nullptr;
  return TRUE;
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ object) { return TemporaryGdi<CGdiObject>(object); }
CPen* PASCAL CPen::FromHandle(HPEN hPen) { return TemporaryGdi<CPen>(hPen); }
CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush) { return TemporaryGdi<CBrush>(hBrush); }
CFont* PASCAL CFont::FromHandle(HFONT hFont) { return TemporaryGdi<CFont>(hFont); }
CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap) { return TemporaryGdi<CBitmap>(hBitmap); }
CRgn* PASCAL CRgn::FromHandle(HRGN hRgn) { return TemporaryGdi<CRgn>(hRgn); }

CDC::~CDC() { Detach(); }
CDC::operator HDC() const { return this ? m_hDC : nullptr; }
HDC CDC::GetSafeHdc() const { return this ? m_hDC : nullptr; }

BOOL CDC::Attach(HDC dc) {
  if (!dc) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return dc;
}

CDC* PASCAL CDC::FromHandle(HDC dc) {
  return Temporary<CDC>(dc, [dc](CDC& object) { object.m_hDC = object.m_hAttribDC = dc; });
}

CMenu::operator HMENU() const { return this ? m_hMenu : nullptr; }
HMENU CMenu::GetSafeHmenu() const { return this ? m_hMenu : nullptr; }

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  return Temporary<CMenu>(hMenu, [hMenu](CMenu& object) { object.m_hMenu = hMenu; });
}

BOOL CMenu::AppendMenu(UINT, UINT_PTR, LPCTSTR) {
  if (!m_hMenu) return FALSE;
  ++m_count;
  return TRUE;
}
