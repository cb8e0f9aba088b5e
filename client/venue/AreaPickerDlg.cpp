/*
 * Runs the picking of an area as a short exchange between the dialog, its owner and the server.
 * OnInitDialog posts a ready message, the owner answers with ShowAndLoad, and that sends the
 * area-list request, so m_mode and m_key must be set before it is called. OnReply keeps the items
 * and the picture name, then either loads the picture and the items at once or waits for a second
 * reply that brings the picture. A click on an item copies its attributes into m_area and ends the
 * dialog with IDOK.
 */
#include "AreaPickerDlg.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "FormEncode.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "QuintaraApp.h"
#include "SaleProtocol.h"
#include "ServerProtocol.h"
#include "VenueTexts.h"
#include "WinProfile.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Resources.h"

namespace {

// Width and height of the outer window in pixels. The grid takes 800 x 600 from y 40, which leaves
// the strip above it for the prompt and the cancel button.
constexpr int kPickerWidth = 820;
constexpr int kPickerHeight = 680;
constexpr int kGridTop = 40;
constexpr int kGridWidth = 800;
constexpr int kGridHeight = 600;

// Positions here are dialog units, and ShowAndLoad later resizes the window and the grid in
// pixels. The grid's id 1000 must stay equal to the one in DoDataExchange and in the event sink
// map.
const winlayer::DialogTemplate kTemplate{
    kAreaPickerTemplate, 0, 0, 468, 362, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "选择区域", "", 0,
    {
        {"Static", IDC_STATIC, "请在场馆图上点击要选择的区域", 7, 7, 200, 10, WS_VISIBLE},
        {"Button", IDCANCEL, "取消", 410, 4, 50, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {winlayer::kOleControlHostClass, 1000, "{165A9F98-619E-4664-A0D5-4842904B2DB0}", 0, 21, 457, 320,
         WS_VISIBLE | WS_TABSTOP},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

// InvokeHelper reads its variable arguments by these type lists, so the list passed must match the
// arguments in number, type and order.
const BYTE kNone[] = VTS_NONE;
const BYTE kOneLong[] = VTS_I4;
const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
const BYTE kOneText[] = VTS_BSTR;

// The text between open and close (excluded); empty and false when either is missing.
bool Between(const std::string& text, const char* open, const char* close, std::string* out) {
  // The closing mark is searched for after the opening one: with "[" and "]", the text "]x[ab]"
  // gives "ab". The output is written on success alone, so a failed search leaves the caller's
  // string as it was.
  size_t from = text.find(open);
  if (from == std::string::npos) return false;
  from += std::strlen(open);
  size_t to = text.find(close, from);
  if (to == std::string::npos) return false;
  *out = text.substr(from, to - from);
  return true;
}

// Escapes one character at a time into a new string, so the ampersands it inserts are not escaped
// a second time.
std::string XmlAttributeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string WindowsFolder() {
  char folder[256] = {};
  UINT length = ::GetWindowsDirectoryA(folder, sizeof folder);
  // A result as large as the buffer is the size it would need: the folder did not fit.
  if (length == 0 || length >= sizeof folder) return {};
  return std::string(folder, length);
}

}  // namespace

BEGIN_MESSAGE_MAP(CAreaPickerDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDCANCEL, OnCancelPicking)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CAreaPickerDlg, CDialog)
  ON_EVENT(CAreaPickerDlg, 1000, kGridEventItemClick, OnItemClicked, VTS_DISPATCH)
END_EVENTSINK_MAP()

CAreaPickerDlg::CAreaPickerDlg(CWnd* owner) : CDialog(kAreaPickerTemplate, owner), m_owner(owner) { m_client.Start(); }

CAreaPickerDlg::~CAreaPickerDlg() {
  // The client runs from the constructor to this point, for the life of the object and not just of
  // its window.
  m_client.Stop();
  if (m_brush) ::DeleteObject(m_brush);
}

void CAreaPickerDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // CDialog::OnInitDialog triggers this exchange, which is what attaches m_grid to the control.
  // Calls on m_grid must come after it.
  DDX_Control(pDX, 1000, m_grid);
}

BOOL CAreaPickerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Hidden until the owner answers: the modal loop runs before the picker shows itself.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
  // Posted rather than sent, so OnInitDialog returns first and the owner is called once messages
  // are pumped again. The pointer is good only while the dialog object lives.
  if (m_owner) m_owner->PostMessage(WM_AREA_PICKER_READY, reinterpret_cast<WPARAM>(this), 0);
  return TRUE;
}

void CAreaPickerDlg::ShowAndLoad() {
  // The size is set before centring, because CenterWindow works from the window's current size.
  SetWindowPos(nullptr, 0, 0, kPickerWidth, kPickerHeight, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow(m_owner);
  ShowWindow(SW_SHOW);

  BOOL done = FALSE;
  m_grid.InvokeHelper(73, DISPATCH_METHOD, VT_BOOL, &done, kTwoLongs, 1, 1);
  m_grid.InvokeHelper(7, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, 0);
  m_grid.MoveWindow(0, kGridTop, kGridWidth, kGridHeight);
  m_grid.InvokeHelper(83, DISPATCH_METHOD, VT_BOOL, &done, kOneText, kPickerGridOption);
  m_grid.InvokeHelper(2, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, 0xFFFFFF);
  long rows = 0, columns = 0;
  m_grid.InvokeHelper(51, DISPATCH_METHOD, VT_I4, &rows, kNone);
  m_grid.InvokeHelper(52, DISPATCH_METHOD, VT_I4, &columns, kNone);
  // Cells are numbered from 1 and both counts are inclusive.
  for (long r = 1; r <= rows; ++r) {
    for (long c = 1; c <= columns; ++c) {
      CGridCell cell = m_grid.GetCell(r, c);
      cell.InvokeHelper(10, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneText, kCellStyle);
      for (DISPID id : {43, 40, 42}) cell.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, 0);
    }
  }

  // A mode other than 0 or 1 leaves the dialog open with an empty list: no request goes out.
  const char* path = m_mode == 0 ? kAreaListPathSale : m_mode == 1 ? kAreaListPathMap : nullptr;
  if (!path) return;
  // The key is form-encoded so that a character such as "&" in it cannot end the field early. The
  // tag is what OnReply later branches on.
  m_client.Request(theApp.m_serverAddress.m_url + path, kSessionCookiePrefix + theApp.m_profile.m_sessionCookie,
                   kKeySession + FormEncode(m_key), m_hWnd, kTagAreaList);
}

std::string CAreaPickerDlg::BareName(const std::string& name) {
  // Cuts at the last separator of either kind, so "a\b/hall.png" gives "hall.png", while
  // "C:hall.png" has no separator and is refused for its colon. This keeps a name from the reply
  // from choosing a folder of its own.
  size_t cut = name.find_last_of("\\/");
  std::string bare = cut == std::string::npos ? name : name.substr(cut + 1);
  if (bare.empty() || bare == "." || bare == "..") return {};
  if (bare.find(':') != std::string::npos || bare.find('\0') != std::string::npos) return {};
  return bare;
}

std::string CAreaPickerDlg::PicturePath(const std::string& name) {
  std::string bare = BareName(name);
  // The three parts are joined as they stand, so kPictureFolder has to bring its own separators.
  std::string folder = WindowsFolder();
  if (bare.empty() || folder.empty()) return {};
  return folder + kPictureFolder + bare;
}

bool CAreaPickerDlg::IsPictureFile(const std::string& path) {
  FILE* file = winlayer::OpenFile(path, "rb");
  if (!file) return false;
  // The count read is tested before each signature: 8 bytes for PNG, 3 for JPEG, 2 for BMP. A file
  // too short for one of them simply fails that test.
  unsigned char head[8] = {};
  size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n == 8 && std::memcmp(head, kPng, 8) == 0) return true;
  if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return true;
  return n >= 2 && head[0] == 'B' && head[1] == 'M';
}

bool CAreaPickerDlg::FetchPicture(CString name) {
  std::string given = static_cast<LPCTSTR>(name);
  if (given.empty() || given == kNoPictureName) return false;
  std::string path = PicturePath(given);
  // Anything already present under that path counts as the picture, and no request is made.
  if (path.empty() || ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  // The download goes beside the picture and takes its name only once it is known to be whole.
  m_client.Request(theApp.m_serverAddress.m_url + kPictureDownloadPath + FormEncode(BareName(given)), "", "", m_hWnd,
                   kTagPicture, path + kPictureDownloadSuffix);
  return true;
}

void CAreaPickerDlg::ShowPicture(CString name) {
  std::string given = static_cast<LPCTSTR>(name);
  if (given.empty() || given == kNoPictureName) return;
  std::string path = PicturePath(given);
  if (path.empty()) return;
  // The picture is sized to the grid's client area at this moment, so the grid must have its final
  // size before this call.
  RECT client = {};
  m_grid.GetClientRect(&client);
  std::string cell = std::string(kPictureDocCellHead) + kPictureDocSizeOpen + std::to_string(client.right - client.left) +
                     kPictureDocSizeMid + std::to_string(client.bottom - client.top) + kPictureDocSizeClose +
                     kPictureDocImageHead + kPictureDocPathOpen + XmlAttributeText(path) + kPictureDocPathClose;
  std::string document = std::string(kPictureDocFrameHead) + kPictureDocCellOpen + cell + kPictureDocCellClose +
                         kPictureDocFrameTail;
  m_grid.LoadDocument(document.c_str());
}

LRESULT CAreaPickerDlg::OnReply(WPARAM wParam, LPARAM) {
  // The message hands over ownership of the task, and the smart pointer frees it on every return,
  // including the early one for failed or outdated replies.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task || task->m_status != kStatusOk || !m_client.IsLatest(task.get())) return 1;
  if (task->m_tag == kTagAreaList) {
    const std::string& body = task->m_request.m_response;
    // Unlike Between, this slice keeps both marks, because the grid loads the document whole. When
    // either is missing, m_itemDocument keeps its earlier value.
    size_t open = body.find(kMapDocOpen);
    size_t close = open == std::string::npos ? std::string::npos : body.find(kMapDocClose, open);
    if (close != std::string::npos) m_itemDocument = body.substr(open, close + std::strlen(kMapDocClose) - open).c_str();
    std::string text;
    if (Between(body, kPictureNameOpen, kPictureNameClose, &text)) m_pictureName = text.c_str();
    if (Between(body, kSaleFlagsOpen, kSaleFlagsClose, &text)) m_saleFlags = text;
    // False covers both a picture already on disk and no picture at all; ShowPicture returns early
    // in the second case. The items are loaded after the picture, as in the branch below. On true
    // nothing is loaded until the download replies.
    if (!FetchPicture(m_pictureName)) {
      ShowPicture(m_pictureName);
      m_grid.LoadDocument(m_itemDocument);
    }
  } else if (task->m_tag == kTagPicture) {
    // Kept only when the exchange ended well and a picture came: an error page or a cut-off
    // file is never cached, and the items show without it.
    std::string path = task->m_request.m_downloadPath;
    // FetchPicture appended the suffix to the final path, so cutting its length off gives back the
    // name the picture is kept under.
    std::string picture = path.substr(0, path.size() - std::strlen(kPictureDownloadSuffix));
    bool whole = task->m_request.m_transferComplete && task->m_request.m_responseCode == 200 && IsPictureFile(path);
    // The move is tried only for a whole picture. A failed check and a failed move both end in the
    // deletion of the partial file.
    if (whole && ::MoveFileExA(path.c_str(), picture.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      ShowPicture(m_pictureName);
    } else {
      ::DeleteFileA(path.c_str());
    }
    m_grid.LoadDocument(m_itemDocument);
  }
  return 1;
}

void CAreaPickerDlg::OnItemClicked(LPDISPATCH item) {
  if (!item) return;
  // The event only lends its pointer, so a reference is taken for the wrapper to hold and give up.
  item->AddRef();
  CGridItem clicked(item);
  m_area.field[1] = static_cast<LPCTSTR>(clicked.GetAttribute(kItemAttrAreaKey));
  m_area.field[0] = static_cast<LPCTSTR>(clicked.GetAttribute(kSeatAttrNames[1]));
  m_area.field[2] = static_cast<LPCTSTR>(clicked.GetAttribute(kItemAttrKind));
  // Rows and columns are read only for items whose kind is not kFlagOff; otherwise fields 3 and 4
  // keep what they held.
  if (m_area.field[2] != kFlagOff) {
    m_area.field[3] = static_cast<LPCTSTR>(clicked.GetAttribute(kItemAttrRows));
    m_area.field[4] = static_cast<LPCTSTR>(clicked.GetAttribute(kItemAttrColumns));
  }
  m_area.field[5] = static_cast<LPCTSTR>(clicked.GetAttribute(kItemAttrExtra));
  EndDialog(IDOK);
}

HBRUSH CAreaPickerDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  // Windows uses the returned brush after this handler ends, so it cannot be deleted here. It is
  // held in m_brush and freed at the next call or in the destructor, which keeps at most one
  // alive.
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}
