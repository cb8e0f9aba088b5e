// Run-time class information and the command target's message-map lookup.
#include "afxwin.h"

// The root of the class chain: it has no base, so IsDerivedFrom stops here, and no create
// function, so CreateObject gives null.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
  return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Descriptors are compared by address, and the walk starts at the class itself, so a class counts
// as derived from itself. A null baseClass gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* baseClass) const {
  for (const CRuntimeClass* c = this; c; c = c->GetBaseClass())
    if (c == baseClass) return TRUE;
  return FALSE;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

// Notification codes travel as 16-bit words (HIWORD of WM_COMMAND's wParam), and negative ones
// (the NM_ codes) are written as ints in the maps.
static bool SameCode(UINT entryCode, UINT code) { return (entryCode & 0xFFFFu) == (code & 0xFFFFu); }

// The end of the map chain: there is no base map, and the single entry has the null pfn that both
// lookups take as the terminator.
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the most derived map first, so an entry there hides a matching one in a base class. It
// returns the first match without running it; DispatchEntry does its own walk because a handler
// may decline.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
      // An entry written with code -2 matches a received 0xFFFE, since just the low 16 bits count.
      if (e->nMessage != message || !SameCode(e->nCode, code)) continue;
      if (id >= e->nID && id <= e->nLastID) return e;
    }
  }
  return nullptr;
}

bool CCmdTarget::DispatchEntry(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A handler that declines (the _EX and reflected colour forms) lets later entries try.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
      if (e->nMessage != message || !SameCode(e->nCode, code) || id < e->nID || id > e->nLastID) continue;
      LRESULT local = 0;
      // The handler gets a place to write its result even when the caller passed none.
      if (e->pfn(this, wParam, lParam, result ? result : &local)) return true;
    }
  }
  return false;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*) {
  UINT code = static_cast<UINT>(nCode);
  // A notification carries WM_NOTIFY in the high word and its code in the low one: 0x004EFFFE is
  // WM_NOTIFY with code 0xFFFE. Other values go out as WM_COMMAND, including small negative codes,
  // whose high word is 0xFFFF.
  if (HIWORD(code) == WM_NOTIFY) {
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
    LRESULT dummy = 0;
    LRESULT* result = notify && notify->pResult ? notify->pResult : &dummy;
    return DispatchEntry(WM_NOTIFY, LOWORD(code), nID, nID, reinterpret_cast<LPARAM>(notify ? notify->pNMHDR : nullptr),
                         result)
               ? TRUE
               : FALSE;
  }
  LRESULT result = 0;
  return DispatchEntry(WM_COMMAND, code, nID, nID, 0, &result) ? TRUE : FALSE;
}
