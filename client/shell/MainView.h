// The main window's view. Its function tree, tab area and toolbar strip are built on it.
#pragma once

#include "afxwin.h"

class CMainView : public CView {
  DECLARE_DYNCREATE(CMainView)

 public:
  CMainView() = default;
  void OnDraw(CDC* pDC) override;
};
