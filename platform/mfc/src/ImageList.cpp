/*
 * Wraps a common-controls image list handle in an object that owns it. Create and Attach fill the
 * handle, Detach gives it up, and the destructor destroys whatever is still held. FromHandle is
 * the other way in: it keeps one wrapper for each foreign handle in a map guarded by a mutex.
 * Adding and drawing pass the handle straight to the ImageList_ functions.
 */
#include "afximagelist.h"

#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {
// Wrappers handed out by FromHandle for lists the class library did not create.
std::mutex& TempMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<HIMAGELIST, std::unique_ptr<CImageList>>& TempLists() {
  // Allocated once and not deleted, so the wrappers' destructors do not run at exit and destroy
  // lists that belong to others.
  static auto* lists = new std::map<HIMAGELIST, std::unique_ptr<CImageList>>;
  return *lists;
}
}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

CImageList::operator HIMAGELIST() const { return GetSafeHandle(); }

HIMAGELIST CImageList::GetSafeHandle() const { return this != nullptr ? m_hImageList : nullptr; }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
  return m_hImageList != nullptr;
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // A list already held must be detached or deleted first, or its handle would be lost.
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  m_hImageList = nullptr;
  return list;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // The member is cleared before the destroy, so a second call finds null and returns FALSE.
  HIMAGELIST list = Detach();
  return ImageList_Destroy(list);
}

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
  if (!hImageList) return nullptr;
  std::lock_guard<std::mutex> guard(TempMutex());
  auto& slot = TempLists()[hImageList];
  if (!slot) {
    slot = std::make_unique<CImageList>();
    slot->m_hImageList = hImageList;
  }
  return slot.get();
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Add(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                       pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr, crMask);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return pDC && ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
