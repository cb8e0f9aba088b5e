// The 43-pixel strip across the top of the main view: a painted skin, the welcome text and the
// four command links (home page, close all tabs, switch user, exit).
#pragma once

#include <string>

#include "LinkLabel.h"

namespace Gdiplus {
class Image;
}

class CTopBarDlg : public CDialog {
  DECLARE_DYNAMIC(CTopBarDlg)

 public:
  static constexpr int kHeight = 43;
  CTopBarDlg();
  ~CTopBarDlg() override;

  BOOL OnInitDialog() override;
  void DrawSkin(CDC* pDC, const CRect& client);
  void RecalcLayout();
  // The welcome label shows the operator's name, sized to its text.
  void SetWelcome(const std::string& name);

  // In drawing order: band, left corner, right corner, logo, then the four link icons.
  Gdiplus::Image* m_images[8] = {};
  CLinkLabel m_exitLink;        // 1011
  CLinkLabel m_switchUserLink;  // 1010
  CLinkLabel m_closeAllLink;    // 1009
  CLinkLabel m_homeLink;        // 1007
  CLinkLabel m_welcome;         // 1008

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHomePage();
  afx_msg void OnCloseAllTabs();
  afx_msg void OnSwitchUser();
  afx_msg void OnExit();
  DECLARE_MESSAGE_MAP()
};
