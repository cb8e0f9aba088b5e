// Registration of the common controls' window classes.
#include <mutex>

#include "commctrl.h"
#include "winlayer/CommonControlProcs.h"

// Registers the window classes of the common controls, once per process. Both public entry points
// lead here, and call_once makes repeated or simultaneous calls wait for a single pass over the
// table. CS_GLOBALCLASS makes the classes available to every module in the process.
void EnsureCommonControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct Entry {
      const char* name;
      WNDPROC proc;
      UINT style;
      HBRUSH background;
    };
    const Entry entries[] = {
        {WC_TREEVIEWA, winlayer::controls::TreeViewProc, CS_DBLCLKS | CS_GLOBALCLASS, nullptr},
        {WC_TABCONTROLA, winlayer::controls::TabControlProc, CS_DBLCLKS | CS_GLOBALCLASS, nullptr},
        {TOOLTIPS_CLASSA, winlayer::controls::ToolTipProc, CS_GLOBALCLASS, nullptr},
        {WC_LISTVIEWA, winlayer::controls::ListViewProc, CS_DBLCLKS | CS_GLOBALCLASS, nullptr},
        {DATETIMEPICK_CLASSA, winlayer::controls::DateTimePickProc, CS_DBLCLKS | CS_GLOBALCLASS, nullptr},
    };
    for (const Entry& e : entries) {
      WNDCLASSA wc{};
      wc.style = e.style;
      wc.lpfnWndProc = e.proc;
      wc.hbrBackground = e.background;
      wc.lpszClassName = e.name;
      RegisterClassA(&wc);
    }
  });
}

// Only the structure's size is checked. The requested class set is not read, so a successful call
// registers the whole table.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  EnsureCommonControls();
  return TRUE;
}

void InitCommonControls() { EnsureCommonControls(); }
