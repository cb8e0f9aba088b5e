// The class library's extension classes: the bitmap button.
#pragma once

#include "afxwin.h"

// An owner-drawn button that shows one of up to four bitmaps (up, down, focused, disabled).
class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  CBitmapButton() = default;
  ~CBitmapButton() override;
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = nullptr,
                   LPCTSTR lpszBitmapResourceFocus = nullptr, LPCTSTR lpszBitmapResourceDisabled = nullptr);
  BOOL AutoLoad(UINT nID, CWnd* pParent);
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  // The bitmap handles the button draws (null where none was loaded).
  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};
