// Server pages: a page as a tab of the main view (and the hidden keep-alive page), a modal popup
// page, and the nearly transparent wait panel that shows a local page.
#pragma once

#include <string>

#include "afxdhtml.h"

class CWebPageDlg : public CDHtmlDialog {
  DECLARE_DYNCREATE(CWebPageDlg)

 public:
  CWebPageDlg();
  BOOL OnInitDialog() override;
  using CDHtmlDialog::OnBeforeNavigate;
  void OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl, BOOL* pbCancel) override;
  void OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl) override;
  // Decides whether a navigation is a command address and what becomes of it.
  void HandleCommandUrl(LPDISPATCH pDisp, LPCTSTR szUrl, CWnd* pPage, BOOL* pbCancel);

  // The configured server's base URL: only its own pages may send command addresses.
  static void SetServerOrigin(const std::string& serverUrl);
  static std::string OriginOf(const std::string& url);
  // A free page (the popup of a command): closing it destroys the window and frees the object.
  void FreeWhenClosed() { m_freeWhenClosed = true; }
  bool FreedWhenClosed() const { return m_freeWhenClosed; }

  HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
  HRESULT GetHostInfo(DWORD* pdwFlags) override;

 protected:
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  // Code 0: the page ends as by its OK button; a tab page's tab closes, a free page goes.
  void ClosePage();
  bool m_freeWhenClosed = false;
};

class CWebPopupDlg : public CDHtmlDialog {
  DECLARE_DYNAMIC(CWebPopupDlg)

 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  explicit CWebPopupDlg(CWnd* pParent = nullptr);
  ~CWebPopupDlg() override;
  BOOL OnInitDialog() override;
  using CDHtmlDialog::OnBeforeNavigate;
  // Every navigation goes ahead; the popup sends no commands.
  void OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl, BOOL* pbCancel) override;
  HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
  HRESULT GetHostInfo(DWORD* pdwFlags) override;

  CString m_url;
  CString m_title;
};

class CHtmlWaitPanel : public CDHtmlDialog {
  DECLARE_DYNCREATE(CHtmlWaitPanel)

 public:
  static constexpr BYTE kOpacity = 2;
  CHtmlWaitPanel();
  BOOL OnInitDialog() override;
  HRESULT OnWaitDone(IHTMLElement* pElement);
  HRESULT OnWaitCancel(IHTMLElement* pElement);
  HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
  HRESULT GetHostInfo(DWORD* pdwFlags) override;

  DECLARE_DHTML_EVENT_MAP()
};
