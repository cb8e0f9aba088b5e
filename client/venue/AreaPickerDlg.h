// The modal dialog in which the operator picks an area of a venue by clicking it on the venue's
// picture: the server describes the session's areas as clickable items of a grid document over
// the picture, which the client keeps in a picture folder and downloads once. Mode 0 serves the
// sale screen (it also hands back the sale flags), mode 1 the seat-map windows.
#pragma once

#include <string>

#include "GridControl.h"
#include "RequestClient.h"
#include "SharedRecords.h"
#include "afxdisp.h"

// Posted to the owner when the picker is ready (WPARAM: the picker, LPARAM: 0); the owner answers
// by calling ShowAndLoad on it.
#define WM_AREA_PICKER_READY (WM_USER + 0x226)
static_assert(WM_AREA_PICKER_READY == 0x626, "the owners of the area picker answer 0x626");

inline constexpr int kAreaPickerTemplate = 110;

class CAreaPickerDlg : public CDialog {
 public:
  enum { IDD = kAreaPickerTemplate };
  explicit CAreaPickerDlg(CWnd* owner);
  ~CAreaPickerDlg() override;

  // Shows the dialog at 820 x 680, centred on its owner, and asks for the session's areas.
  void ShowAndLoad();
  // True when a download was started; false when the picture is on disk already, or there is
  // nothing to fetch (no name, kNoPictureName, or a name that is no bare file name).
  bool FetchPicture(CString name);
  void ShowPicture(CString name);
  afx_msg void OnItemClicked(LPDISPATCH item);
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);

  // The picture's file name without any folder part; empty for ".", "..", a name with a drive
  // (":") or a NUL, and for an empty name.
  static std::string BareName(const std::string& name);
  // The Windows folder + kPictureFolder + the bare name; empty when there is none.
  static std::string PicturePath(const std::string& name);
  // Whether the file starts as a PNG, JPEG or BMP picture does.
  static bool IsPictureFile(const std::string& path);

  CWnd* m_owner = nullptr;
  int m_mode = 0;
  CAreaInfo m_area;
  std::string m_key;
  std::string m_saleFlags;
  CGridControl m_grid;
  CString m_itemDocument;
  CString m_pictureName;
  CRequestClient m_client;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnCancelPicking() { EndDialog(IDCANCEL); }
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  HBRUSH m_brush = nullptr;
};
