/*
 * Fills an image list from bitmaps of three origins and draws a button whose bitmap is stretched
 * over its whole area. A raw handle or a picture file ends in AddBitmap, which masks black and
 * frees the handle; a program resource goes straight into the list with white as its mask. The
 * button creates its tooltip with the first text it is given, and from then on messages are
 * relayed to it before their normal translation.
 */
#include "TreeImageList.h"

#include "afxgdi.h"

// The list starts with no images and grows by one at a time.
BOOL CTreeImageList::Create(int width, int height) { return CImageList::Create(width, height, 255, 0, 1); }

// Takes over the handle: the list keeps its own copy of the pixels, so the bitmap is deleted even
// when the add fails with -1.
int CTreeImageList::AddBitmap(HBITMAP bitmap) {
  int index = ImageList_AddMasked(m_hImageList, bitmap, RGB(0, 0, 0));
  if (bitmap) ::DeleteObject(bitmap);
  return index;
}

int CTreeImageList::AddThumbnail(HWND, const std::string& picturePath) {
  HBITMAP picture = static_cast<HBITMAP>(::LoadImageA(nullptr, picturePath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!picture) return -1;
  // Scaled into 40 x 40 through a memory DC.
  HDC screen = ::GetDC(nullptr);
  HDC from = ::CreateCompatibleDC(screen);
  HDC to = ::CreateCompatibleDC(screen);
  // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and would give a
  // monochrome thumbnail.
  HBITMAP thumb = ::CreateCompatibleBitmap(screen, 40, 40);
  BITMAP info{};
  ::GetObjectA(picture, sizeof(info), &info);
  HGDIOBJ oldFrom = ::SelectObject(from, picture);
  HGDIOBJ oldTo = ::SelectObject(to, thumb);
  ::StretchBlt(to, 0, 0, 40, 40, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  ::SelectObject(from, oldFrom);
  ::SelectObject(to, oldTo);
  ::DeleteDC(from);
  ::DeleteDC(to);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(picture);
  // AddBitmap frees the thumbnail; it had to be selected out of its DC first.
  return AddBitmap(thumb);
}

int CTreeImageList::AddResourceBitmap(UINT resourceId) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(resourceId)) return -1;
  return Add(&bitmap, RGB(255, 255, 255));
}

IMPLEMENT_DYNAMIC(CBitmapTipButton, CBitmapButton)

CBitmapTipButton::~CBitmapTipButton() = default;

void CBitmapTipButton::CreateTooltip() {
  m_tooltip.Create(this);
  m_tooltip.Activate(TRUE);
  m_tooltip.SetMaxTipWidth(400);
  if (m_tooltip.GetToolCount() == 0) m_tooltip.AddTool(this, m_tipText);
}

void CBitmapTipButton::SetTooltipText(const CString& text) {
  m_tipText = text;
  // The button's own window must exist by the first call, being the tooltip's parent.
  if (!::IsWindow(m_tooltip.m_hWnd)) CreateTooltip();
  m_tooltip.UpdateTipText(m_tipText, this);
}

BOOL CBitmapTipButton::LoadStateBitmaps(UINT resourceId) {
  CBitmap* states[] = {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled};
  BOOL loaded = TRUE;
  for (CBitmap* state : states) {
    state->DeleteObject();
    // The load stands first in the condition, so one failure does not skip the remaining states.
    loaded = state->LoadBitmap(resourceId) && loaded;
  }
  if (m_hWnd) Invalidate();
  return loaded;
}

BOOL CBitmapTipButton::PreTranslateMessage(MSG* pMsg) {
  if (::IsWindow(m_tooltip.m_hWnd)) m_tooltip.RelayEvent(pMsg);
  return CBitmapButton::PreTranslateMessage(pMsg);
}

void CBitmapTipButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if (!lpDIS) return;
  CBitmap* bitmap = &m_bitmap;
  // Pressed wins over focused, focused over disabled. A state without a bitmap falls through:
  // pressed and focused with no pressed bitmap draws the focus one.
  if ((lpDIS->itemState & ODS_SELECTED) && m_bitmapSel.GetSafeHandle()) bitmap = &m_bitmapSel;
  else if ((lpDIS->itemState & ODS_FOCUS) && m_bitmapFocus.GetSafeHandle()) bitmap = &m_bitmapFocus;
  else if ((lpDIS->itemState & ODS_DISABLED) && m_bitmapDisabled.GetSafeHandle()) bitmap = &m_bitmapDisabled;
  if (!bitmap->GetSafeHandle()) return;
  HDC memory = ::CreateCompatibleDC(lpDIS->hDC);
  HGDIOBJ old = ::SelectObject(memory, bitmap->GetSafeHandle());
  BITMAP info{};
  ::GetObjectA(bitmap->GetSafeHandle(), sizeof(info), &info);
  const RECT& r = lpDIS->rcItem;
  ::StretchBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}
