// Event sink maps of command targets. Kept apart from the dispatch code, so that a program or
// library that hosts no control links none of COM through the command targets' tables.
#include "afxdisp.h"

const AFX_EVENTSINKMAP* PASCAL CCmdTarget::GetThisEventSinkMap() { return nullptr; }
const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return nullptr; }

BOOL AFXAPI AfxDispatchControlEvent(CCmdTarget* target, UINT nCtrlID, DISPID dispid, DISPPARAMS* params) {
  if (!target) return FALSE;
  for (const AFX_EVENTSINKMAP* map = target->GetEventSinkMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_EVENTSINKMAP_ENTRY* entry = map->lpEntries; entry && entry->pfn; ++entry) {
      if (entry->nCtrlID == nCtrlID && entry->dispid == dispid) return entry->pfn(target, params);
    }
  }
  return FALSE;
}

