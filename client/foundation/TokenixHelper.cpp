/*
 * Puts numbered questions to a USB-key control and splits its answer into values. Both public
 * questions store the parent window and go through Ask, which loads the request text, has Create
 * provide a control under that parent and then calls it. The control is kept between questions and
 * rebuilt when its parent changes.
 */
#include "TokenixHelper.h"

#include "AppFiles.h"
#include "StartupTexts.h"
#include "windows.h"

CTokenixHelper::CTokenixHelper() = default;

CTokenixHelper::~CTokenixHelper() {
  if (::IsWindow(m_ctrl.m_hWnd)) m_ctrl.DestroyWindow();
}

bool CTokenixHelper::Create() {
  // A control whose window went with its old parent must not be asked: it is made again.
  if (m_created && ::IsWindow(m_ctrl.m_hWnd) && ::GetParent(m_ctrl.m_hWnd) == CWnd::HandleOf(m_parent)) return true;
  if (::IsWindow(m_ctrl.m_hWnd)) m_ctrl.DestroyWindow();
  m_ctrl.m_hWnd = nullptr;
  m_created = false;
  if (!m_parent || !::IsWindow(m_parent->m_hWnd)) return true;
  RECT empty = {0, 0, 0, 0};
  m_ctrl.Create("", 0, empty, m_parent, 1000);
  m_created = true;
  return true;
}

CString CTokenixHelper::Ask(long number) {
  // Read when first needed: the helper is built before the program knows its folder's files.
  if (m_request.empty()) {
    char text[256] = {};
    std::string path = GetAppDirectory() + kKeySettingsFile;
    GetPrivateProfileStringA(kKeySettingsSection, kKeyRequestSetting, kKeyRequestText, text, sizeof(text), path.c_str());
    m_request = text;
  }
  Create();
  // Create returns true even without a usable parent, so the window itself is tested here.
  if (!::IsWindow(m_ctrl.m_hWnd)) return CString();
  return m_ctrl.Execute(m_request.c_str(), number);
}

bool CTokenixHelper::Verify(CWnd* parent) {
  m_parent = parent;
  return std::string(Ask(0)) == kKeyPresentAnswer;
}

bool CTokenixHelper::ReadKeyInfo(CWnd* parent) {
  m_parent = parent;
  std::string answer = Ask(100).GetString();
  // The answer "0|a##b##c" gives status "0" and the values a, b and c. With one separator,
  // "0|a##b" fills m_value1 and m_value3 and leaves m_value2 as it was. Without a marker the
  // status stays empty and the result is false.
  std::string status;
  size_t marker = answer.find(kKeyStatusMarker);
  if (marker != std::string::npos) {
    status = answer.substr(0, marker);
    answer = answer.substr(marker + std::string(kKeyStatusMarker).size());
  }
  const std::string separator = kKeyValueSeparator;
  size_t cut = answer.find(separator);
  if (cut != std::string::npos) {
    m_value1 = answer.substr(0, cut);
    answer = answer.substr(cut + separator.size());
    cut = answer.find(separator);
    if (cut == std::string::npos) {
      m_value3 = answer;
    } else {
      m_value2 = answer.substr(0, cut);
      answer = answer.substr(cut + separator.size());
      cut = answer.find(separator);
      m_value3 = cut == std::string::npos ? answer : answer.substr(0, cut);
    }
  }
  return status == kKeyStatusOk;
}
