// What the dialog manager offers beyond the Win32 names: registration of the standard control
// classes, a creator for template items of classes that are not window classes (ActiveX
// controls named by class id), and the modal loop that dialogs and the class library share.
#pragma once

#include <functional>

#include "../WinControls.h"
#include "Hooks.h"
#include "Resources.h"

namespace winlayer {

// Registers Button, Edit, Static, ListBox, ComboBox, msctls_progress32 and the dialog class.
// Safe to call again; dialog creation calls it.
void EnsureStandardControls();

// Asked first for every template item; returns the created window, or null to let the dialog
// manager create the item as a window of its class.
using DialogItemFactory = std::function<HWND(HWND dialog, const DialogItem& item, const RECT& pixels)>;
void SetDialogItemFactory(DialogItemFactory factory);

// The nested loop of modal windows: calls the modal hook (Started, then Idle whenever the queue
// is empty), offers every message to filter first and dispatches the ones it does not take,
// until ended() is true. WM_QUIT ends it too and is posted again for the outer loop; the result
// is then false.
bool RunFilteredModalLoop(HWND modalWindow, const std::function<bool()>& ended,
                          const std::function<bool(MSG& msg)>& filter);

// A message box as a window of the layer, as the display shows it: the icon its flags name, its
// text and buttons, centred on its owner's window (or the screen). Created hidden, so that a test
// can look at it; RunMessageBoxWindow shows it modally and answers with the button's id.
HWND CreateMessageBoxWindow(const MessageBoxCall& call);
int RunMessageBoxWindow(const MessageBoxCall& call);

// The dialog base units of a dialog window (its template's font), in pixels.
SIZE DialogWindowBaseUnits(HWND dialog);

}  // namespace winlayer
