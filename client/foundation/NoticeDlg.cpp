/*
 * Registers the notice's template during static initialisation, before a dialog can ask for it,
 * then shows the text kept by the constructor once the window exists.
 */
#include "NoticeDlg.h"

#include "FoundationTexts.h"
#include "winlayer/Resources.h"

namespace {

const winlayer::DialogTemplate kNoticeTemplate = {
    CNoticeDlg::IDD, 0, 0, 220, 90, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0,
    kMessageCaption, "", 0,
    {
        {"Static", CNoticeDlg::kTextId, "", 10, 10, 200, 44, WS_VISIBLE | SS_LEFT},
        {"Button", IDOK, "确定", 50, 64, 50, 16, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Button", IDCANCEL, "取消", 120, 64, 50, 16, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
winlayer::ResourceRegistration g_noticeTemplate(kNoticeTemplate);

}  // namespace

CNoticeDlg::CNoticeDlg(const CString& text, CWnd* parent) : CDialog(IDD, parent), m_text(text) {}

BOOL CNoticeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Only the stacking order changes: the two flags make the zero position and size ignored.
  SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetDlgItemText(kTextId, m_text);
  return TRUE;
}
