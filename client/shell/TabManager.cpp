/*
 * Keeps two parallel lists in step, the pages in m_pages and the items of the tab control: a page
 * belongs to the tab with the same index. OpenPage adds to the end of both, while ClosePage
 * expects the item to be gone already and removes just the page. ShowSelectedPage then applies the
 * control's selection to the page windows.
 */
#include "TabManager.h"

#include <iterator>

CTabManager::~CTabManager() = default;

void CTabManager::DestroyPage(CWnd* page) {
  if (!page) return;
  if (::IsWindow(page->m_hWnd)) {
    // Lets the page handle its own closing first; a window that survives is destroyed by force.
    // The page must not delete itself on the way, because the delete below follows in either case.
    page->SendMessage(WM_CLOSE);
    if (::IsWindow(page->m_hWnd)) page->DestroyWindow();
  }
  delete page;
}

bool CTabManager::OpenPage(CString name, CString title, CWnd* page, UINT templateId) {
  std::string key(name);
  int index = 0;
  for (const auto& entry : m_pages) {
    if (entry.name == key) {
      m_tabCtrl.SetCurSel(index);
      ShowSelectedPage();
      return true;
    }
    ++index;
  }
  if (!page) return false;
  m_pages.push_back(TabPageEntry{key, page});
  int count = m_tabCtrl.GetItemCount();
  m_tabCtrl.InsertItem(count, title);
  m_tabCtrl.SetCurSel(count);
  if (!::IsWindow(page->m_hWnd)) {
    // The parent is the strip's parent, so the page becomes a sibling of the strip. Pages that
    // already have a window skip this.
    if (auto* dialog = dynamic_cast<CDialog*>(page)) dialog->Create(templateId, m_tabCtrl.GetParent());
  }
  ShowSelectedPage();
  return true;
}

void CTabManager::SetArea(int left, int top, int right, int bottom) {
  m_area = CRect(left, top, right, bottom);
  if (!::IsWindow(m_tabCtrl.m_hWnd)) return;
  m_tabCtrl.MoveWindow(left, top, right - left, kStripHeight);
  ShowSelectedPage();
}

void CTabManager::ShowSelectedPage() {
  int selected = ::IsWindow(m_tabCtrl.m_hWnd) ? m_tabCtrl.GetCurSel() : -1;
  int index = 0;
  for (const auto& entry : m_pages) {
    CWnd* page = entry.page;
    if (page && ::IsWindow(page->m_hWnd)) {
      if (index == selected) {
        page->MoveWindow(m_area.left, m_area.top + kStripHeight, m_area.Width(), m_area.Height() - kStripHeight);
        page->ShowWindow(SW_SHOW);
      } else {
        page->MoveWindow(0, 0, 0, 0);
        page->ShowWindow(SW_HIDE);
      }
    }
    ++index;
  }
}

CWnd* CTabManager::GetActivePage() {
  if (!::IsWindow(m_tabCtrl.m_hWnd)) return nullptr;
  int selected = m_tabCtrl.GetCurSel();
  if (selected < 0 || selected >= static_cast<int>(m_pages.size())) return nullptr;
  return std::next(m_pages.begin(), selected)->page;
}

void CTabManager::ClosePage(int index) {
  if (index >= 0 && index < static_cast<int>(m_pages.size())) {
    auto it = std::next(m_pages.begin(), index);
    CWnd* page = it->page;
    // Taken out before it is destroyed, so code that runs during WM_CLOSE cannot find the dying
    // page in the list.
    m_pages.erase(it);
    DestroyPage(page);
  }
  if (::IsWindow(m_tabCtrl.m_hWnd)) {
    int count = m_tabCtrl.GetItemCount();
    // The count is the one after removal. Closing index 2 of 3 tabs leaves 2, so tab 1 is
    // selected; closing index 0 selects the new tab 0; closing the sole tab gives -1, no
    // selection.
    m_tabCtrl.SetCurSel(index == count ? index - 1 : index);
  }
  ShowSelectedPage();
}

void CTabManager::CloseAllPages() {
  std::list<TabPageEntry> pages;
  // Calls that arrive while the pages close see an empty list.
  pages.swap(m_pages);
  for (auto& entry : pages) DestroyPage(entry.page);
  if (::IsWindow(m_tabCtrl.m_hWnd)) m_tabCtrl.DeleteAllItems();
}

int CTabManager::FindPageOf(HWND window) const {
  if (!window) return -1;
  int index = 0;
  for (const auto& entry : m_pages) {
    HWND page = entry.page ? entry.page->m_hWnd : nullptr;
    if (page && (page == window || ::IsChild(page, window))) return index;
    ++index;
  }
  return -1;
}
