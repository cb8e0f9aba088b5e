// The main window's document; it holds nothing of its own.
#pragma once

#include "afxwin.h"

class CMainDoc : public CDocument {
  DECLARE_DYNCREATE(CMainDoc)

 public:
  CMainDoc() = default;
  BOOL OnNewDocument() override;
};
