// The operator's workplace after login: the function tree, the tab area with module windows
// and server pages, the toolbar strip, the painted footer, the USB-key check and the keep-alive
// page.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "SessionProfile.h"
#include "SharedRecords.h"
#include "TabManager.h"
#include "TokenixHelper.h"
#include "TopBarDlg.h"
#include "TreeImageList.h"

class CWebPageDlg;
namespace Gdiplus {
class Image;
}

class CMainView : public CFormView {
  DECLARE_DYNCREATE(CMainView)

 public:
  enum { IDD = 101 };
  static constexpr UINT_PTR kKeyCheckTimer = 1;
  static constexpr UINT kKeyCheckMs = 5000;
  static constexpr UINT_PTR kKeepAliveTimer = 2;
  static constexpr UINT kKeepAliveMs = 60000;

  CMainView();
  ~CMainView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  // Inserts the subtree of parentId under parent; returns the number of items inserted plus one.
  virtual int BuildFunctionTree(HTREEITEM parent, std::string parentId);
  void RecalcLayout();
  void OpenHomePage();
  // Opens (or selects) the seat-layout editor's tab and loads the layout into it.
  void OpenSeatLayout(std::string key, std::string layoutKey);
  // A free server page at the address below the server base: an 800 x 600 captioned popup
  // centred on the view, destroyed and freed when it is closed.
  void OpenPopupPage(const std::string& address);
  void Logout();
  void SwitchUser();
  void CloseAllTabs();
  void ToggleTreePanel();
  // Opens (or selects) the sale screen's tab and hands it the session.
  void OpenSaleScreen(const CShowSession& session);
  // Open (or select) the price-level map's or the session seat map's tab and feed it the four
  // keys (flag, area key, session key, layout), as web commands 5 and 6 do.
  void OpenPriceLevelMap(std::string flag, std::string key, std::string session, std::string layout);
  void OpenSessionSeatMap(std::string flag, std::string key, std::string session, std::string layout);
  // The hosted module of the active tab; null for a server page or no tab.
  CWnd* ActiveModule();

  afx_msg void OnFunctionTreeOpen(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnCloseModuleTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTabSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT RefreshActiveTab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWebCommand(WPARAM wParam, LPARAM lParam);

  CTreeImageList m_treeImages;
  CTreeCtrl m_tree;
  CTokenixHelper m_tokenix;
  BYTE m_reloginGuard = 0;
  CTabManager m_tabs;
  CTopBarDlg m_topBar;
  CWebPageDlg* m_keepAlive = nullptr;
  CBitmapTipButton m_toggle;
  BYTE m_treeCollapsed = 0;
  Gdiplus::Image* m_footerLeft = nullptr;
  Gdiplus::Image* m_footerRight = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDestroy();
  afx_msg void OnToggleClicked();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyToggleState();
  // Hands the session cookie of the profile to the browser for the server's host.
  void HandCookieToBrowser();
  void RebuildFunctionTree();
  void CheckKey();
  void TouchKeepAlive();
  std::string ServerUrl() const;
  // Opens a module tab: an existing tab of that name is selected and its module returned
  // (*created false); otherwise module is hosted in a new tab. The view owns module either way.
  CWnd* OpenModuleTab(const CString& name, const CString& title, CWnd* module, bool removeBorder, bool* created);

  // The targets of the tree items: the view's own copies, released with the tree.
  std::list<std::string> m_targets;
  // The ids on the branch being built, so that a cycle in the list ends the branch.
  std::vector<std::string> m_treePath;
};
