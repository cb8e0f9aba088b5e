/*
 * Sets the frame's styles before its window exists and puts a confirmation in front of the system
 * close command; every other system command passes straight to MFC.
 */
#include "MainFrame.h"

#include "DailyLog.h"
#include "FoundationTexts.h"
#include "QuintaraApp.h"
#include "StartupTexts.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SYSCOMMAND()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  // Without FWS_ADDTOTITLE, MFC does not add the document's title to the caption.
  cs.style &= ~(WS_VISIBLE | FWS_ADDTOTITLE);
  cs.style |= WS_MAXIMIZE;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  SetMenu(nullptr);
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  return 0;
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits itself: 0xF063 & 0xFFF0 gives 0xF060, which is SC_CLOSE.
  if ((nID & 0xFFF0) != SC_CLOSE) {
    CFrameWnd::OnSysCommand(nID, lParam);
    return;
  }
  if (MessageBox(kExitQuestion, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // Closing can destroy this frame object, so the lines after it use theApp and no member.
  CFrameWnd::OnSysCommand(nID, lParam);
  WriteDailyLog(kLogCategoryInfo, theApp.m_profile.m_userName + kLogNameSeparator + theApp.m_profile.m_userId +
                                      kLogExitSuffix);
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd) { CFrameWnd::OnSetFocus(pOldWnd); }
