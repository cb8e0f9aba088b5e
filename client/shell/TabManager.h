// The tab area of the main view: owns its pages in tab order, finds them again by name, shows
// the selected one below the strip and closes pages.
#pragma once

#include <list>
#include <string>

#include "ClosableTabCtrl.h"

struct TabPageEntry {
  std::string name;      // the lookup key, compared byte for byte
  CWnd* page = nullptr;  // owned
};

class CTabManager {
 public:
  static constexpr int kStripHeight = 20;

  CTabManager() = default;
  virtual ~CTabManager();
  CTabManager(const CTabManager&) = delete;
  CTabManager& operator=(const CTabManager&) = delete;

  // An existing name selects its tab (the other arguments are ignored); an unknown name with no
  // page: false; with a page: a new tab at the end, selected, its window created when needed.
  bool OpenPage(CString name, CString title, CWnd* page, UINT templateId);
  void SetArea(int left, int top, int right, int bottom);
  void ShowSelectedPage();
  CWnd* GetActivePage();
  // The caller has removed the tab item already.
  void ClosePage(int index);
  void CloseAllPages();
  // The index of the tab whose page is window or holds it; -1 when none.
  int FindPageOf(HWND window) const;
  size_t PageCount() const { return m_pages.size(); }
  const std::list<TabPageEntry>& Pages() const { return m_pages; }

  CClosableTabCtrl& TabCtrl() { return m_tabCtrl; }
  const CRect& Area() const { return m_area; }

 private:
  static void DestroyPage(CWnd* page);

  CRect m_area{0, 0, 0, 0};
  CClosableTabCtrl m_tabCtrl;
  std::list<TabPageEntry> m_pages;
};
