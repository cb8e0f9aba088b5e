// The image list of the main view's function tree, and the bitmap button with its own tooltip
// that folds the tree away.
#pragma once

#include <string>

#include "afxcmn.h"
#include "afxext.h"

class CTreeImageList : public CImageList {
 public:
  CTreeImageList() = default;
  ~CTreeImageList() override = default;
  virtual BOOL Create(int width, int height);
  // Adds the bitmap masked with black, then deletes it.
  virtual int AddBitmap(HBITMAP bitmap);
  // A 40 x 40 thumbnail of a picture file; nothing in the client calls it.
  virtual int AddThumbnail(HWND window, const std::string& picturePath);
  // The program's bitmap resource, white being transparent.
  virtual int AddResourceBitmap(UINT resourceId);
};

class CBitmapTipButton : public CBitmapButton {
  DECLARE_DYNAMIC(CBitmapTipButton)

 public:
  CBitmapTipButton() = default;
  ~CBitmapTipButton() override;
  void SetTooltipText(const CString& text);
  // The same bitmap resource for the four button states.
  BOOL LoadStateBitmaps(UINT resourceId);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  CToolTipCtrl m_tooltip;
  CString m_tipText;

 private:
  void CreateTooltip();
};
