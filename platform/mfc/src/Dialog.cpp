// CDialog: modeless and modal dialogs from templates, with the dialog keyboard interface in
// PreTranslateMessage and the OK and Cancel commands.
#include <cstdlib>

#include "MfcState.h"
#include "afxwin.h"
#include "winlayer/Dialogs.h"

// Creates dialogs from templates and runs them modeless through Create or modal through DoModal.
// Both ways meet in CreateDlgIndirect, which leaves the object in the window-init slot; AfxDlgProc
// takes it from there on WM_NCCREATE, attaches it and puts AfxWndProc in front. WM_INITDIALOG then
// leads to OnInitDialog, which loads the controls, and OnOK saves them before EndDialog closes the
// dialog.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
  // A name made from an integer id is a number and not a readable string, so it is kept as the id
  // that FindTemplate looks up.
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

CDialog::~CDialog() {
  // The window is destroyed only if the handle map still ties it to this object.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

// The dialog procedure of class-library dialogs: it attaches the object on the first message
// and subclasses the window, so that the message maps see everything after it.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_NCCREATE) {
    // A window that already has its object must not take the waiting one from the slot.
    if (CWnd::FromHandlePermanent(hWnd)) return FALSE;
    CWnd* pWnd = afxstate::TakeWindowInit();
    if (!pWnd) return FALSE;
    pWnd->Attach(hWnd);
    pWnd->PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The replaced procedure is kept as the one beneath AfxWndProc.
    pWnd->m_pfnSuper = old;
    return FALSE;
  }
  if (message == WM_INITDIALOG) {
    CDialog* dialog = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
    if (!dialog) return TRUE;
    RECT before;
    ::GetWindowRect(hWnd, &before);
    // Position and style are noted before OnInitDialog, so that a move or show made there can be
    // recognised afterwards.
    DWORD styleBefore = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, GWL_STYLE));
    BOOL result = dialog->OnInitDialog();
    // As the class library does after the dialog's own initialisation: a top-level dialog that
    // is still hidden, did not place itself, and is modal (its owner disabled) or has no owner
    // opens centred on its owner, or on the screen.
    if (::IsWindow(hWnd)) {
      DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, GWL_STYLE));
      RECT after;
      ::GetWindowRect(hWnd, &after);
      HWND owner = ::GetWindow(hWnd, GW_OWNER);
      // Only the top left corner is compared: a dialog moved from left 100 to 300 stays there,
      // while one that only changed its size is still centred.
      if (!(styleBefore & WS_VISIBLE) && !(style & (WS_VISIBLE | WS_CHILD)) && after.left == before.left &&
          after.top == before.top && (!owner || !::IsWindowEnabled(owner)) && !(style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        dialog->CenterWindow();
      }
    }
    return result;
  }
  return FALSE;
}

// A template set directly comes first, then the numeric id, then the name. A name may carry a
// leading #, which is skipped: "#130" and "130" both look up 130.
const winlayer::DialogTemplate* CDialog::FindTemplate() const {
  if (m_lpDialogTemplate) return m_lpDialogTemplate;
  if (m_nIDHelp) return winlayer::FindDialogTemplate(static_cast<int>(m_nIDHelp));
  if (m_lpszTemplateName && !IS_INTRESOURCE(m_lpszTemplateName))
    return winlayer::FindDialogTemplate(std::atoi(m_lpszTemplateName + (m_lpszTemplateName[0] == '#')));
  return nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDHelp = nIDTemplate;
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  return CreateIndirect(winlayer::FindDialogTemplate(static_cast<int>(nIDTemplate)), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  if (IS_INTRESOURCE(lpszTemplateName))
    return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName)), pParentWnd);
  m_lpszTemplateName = lpszTemplateName;
  return CreateIndirect(FindTemplate(), pParentWnd);
}

BOOL CDialog::CreateIndirect(const winlayer::DialogTemplate* dialogTemplate, CWnd* pParentWnd) {
  // A top-level dialog without a given parent is owned by the main window, unless it is the main
  // window itself.
  if (!pParentWnd && dialogTemplate && !(dialogTemplate->style & WS_CHILD)) {
    CWnd* main = AfxGetMainWnd();
    if (main != this) pParentWnd = main;
  }
  return CreateDlgIndirect(dialogTemplate, pParentWnd, AfxGetResourceHandle());
}

BOOL CDialog::CreateDlgIndirect(const winlayer::DialogTemplate* dialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (!dialogTemplate || m_hWnd) return FALSE;
  if (!m_pParentWnd) m_pParentWnd = pParentWnd;
  CWnd* previous = afxstate::SetWindowInit(this);
  HWND hWnd = ::CreateDialogIndirectParamA(hInst, dialogTemplate, HandleOf(pParentWnd), &AfxDlgProc, 0);
  // The slot gets its previous object back, so a creation that was under way outside this one
  // still finds its own.
  afxstate::SetWindowInit(previous);
  if (!hWnd) {
    // Creation can fail after AfxDlgProc has attached the object; detaching lets it be used again.
    if (m_hWnd) Detach();
    return FALSE;
  }
  return m_hWnd == hWnd;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // PreInitDialog has to run before Default, which passes the message on towards AfxDlgProc and
  // OnInitDialog.
  PreInitDialog();
  return Default();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
  OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
  return Default();
}

// An override should call this before it uses members bound by DDX_Control, since UpdateData is
// what attaches them.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed validation keeps the dialog open with the focus on the rejected control.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
  // WF_CONTINUEMODAL is set before the window exists, so a dialog that ends itself in OnInitDialog
  // also stores its result.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
  ::EndDialog(m_hWnd, nResult);
}

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!m_hWnd) return FALSE;
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  return PreTranslateInput(pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

HWND CDialog::PreModal() {
  HWND parent = HandleOf(m_pParentWnd);
  if (!parent) {
    CWnd* main = AfxGetMainWnd();
    if (main != this) parent = HandleOf(main);
  }
  if (parent && !::IsWindow(parent)) parent = nullptr;
  // Disabling a child window would leave the rest of its frame usable, so the top-level window is
  // taken.
  if (parent) parent = ::GetAncestor(parent, GA_ROOT);
  return parent;
}

INT_PTR CDialog::DoModal() {
  const winlayer::DialogTemplate* dialogTemplate = FindTemplate();
  if (!dialogTemplate || m_hWnd) return -1;
  HWND parent = PreModal();
  bool enableParent = false;
  // The parent is disabled before creation because AfxDlgProc takes a disabled owner as the sign
  // of a modal dialog. One that was already disabled, say by an outer modal dialog, is not enabled
  // again at the end.
  if (parent && ::IsWindowEnabled(parent)) {
    ::EnableWindow(parent, FALSE);
    enableParent = true;
  }
  // This result stands when creation fails.
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  // A modal dialog is a pop-up even when its template was written for a child.
  winlayer::DialogTemplate modal = *dialogTemplate;
  // The changes go to a local copy, so the shared template keeps its style for other uses.
  modal.style &= ~WS_CHILD;
  modal.style |= WS_POPUP;
  if (CreateDlgIndirect(&modal, CWnd::FromHandle(parent), AfxGetResourceHandle())) {
    // The flag is tested again because OnInitDialog may already have ended the dialog; the loop
    // must not start then.
    if (m_nFlags & WF_CONTINUEMODAL) {
      if (!(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNORMAL);
      RunModalLoop(0);
    }
    if (m_hWnd) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  // The parent is enabled while the dialog window still exists; if the dialog went first, Windows
  // could activate another application's window.
  if (enableParent) ::EnableWindow(parent, TRUE);
  if (parent && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(parent);
  DestroyWindow();
  return m_nModalResult;
}
