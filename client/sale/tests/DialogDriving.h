// What the record query and seat-assignment tests do to windows, as the operator's input would:
// button clicks and choice-box changes as their notifications, a double click on a list row, and
// the texts of windows, boxes and lists read back.
#pragma once

#include <string>
#include <vector>

#include "afxcmn.h"
#include "afxwin.h"

inline std::string WindowText(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

inline std::vector<std::string> Entries(const CComboBox& box) {
  std::vector<std::string> entries;
  for (int i = 0; i < box.GetCount(); ++i) {
    CString text;
    box.GetLBText(i, text);
    entries.push_back(static_cast<LPCTSTR>(text));
  }
  return entries;
}

inline std::string Chosen(const CComboBox& box) {
  int selection = box.GetCurSel();
  return selection < 0 ? std::string("<none>") : Entries(box)[static_cast<size_t>(selection)];
}

inline void Click(CWnd* dialog, int id) {
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
}

// Chooses the entry of that name (none: the box keeps its selection) and tells the box's parent.
inline void Choose(CComboBox& box, const std::string& name) {
  std::vector<std::string> entries = Entries(box);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == name) box.SetCurSel(static_cast<int>(i));
  box.GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box.m_hWnd));
}

inline std::vector<std::string> Column(const CListCtrl& list, int column) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetItemCount(); ++i) texts.push_back(static_cast<LPCTSTR>(list.GetItemText(i, column)));
  return texts;
}

// A double click of the left button on a row of a list (-1: below the last row).
inline void DoubleClickRow(CListCtrl& list, int row) {
  RECT place = {};
  if (row >= 0) {
    list.GetItemRect(row, &place, LVIR_BOUNDS);
  } else {
    list.GetClientRect(&place);
    place.top = place.bottom - 4;
  }
  LPARAM at = MAKELPARAM(place.left + 20, (place.top + place.bottom) / 2);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
}
