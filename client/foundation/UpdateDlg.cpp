/*
 * Updates the program's files from a server, one HTTP request after another, driven by window
 * messages. OnInitDialog asks for the manifest; OnReply uses the tag of each finished request to
 * pick the next step: the manifest, its signature, then a file and its signature for each pending
 * entry. The front of m_pending is the entry in progress, and m_url, m_downloadPath, m_finalPath
 * and m_expectedSize describe it between replies. An accepted file leaves the list, while a
 * rejected one can be requested again. Once the list is empty, FinishUpdate copies the launcher
 * and stores the manifest.
 */
#include "UpdateDlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "AppFiles.h"
#include "CodeSignature.h"
#include "DailyLog.h"
#include "DebugLog.h"
#include "FoundationTexts.h"
#include "HttpTransport.h"
#include "NoticeDlg.h"
#include "PathMap.h"
#include "QuintaraApp.h"
#include "ServerCodePage.h"
#include "StartupTexts.h"
#include "UpdateTexts.h"
#include "io.h"
#include "shellapi.h"
#include "winlayer/CodeSigning.h"
#include "winlayer/Resources.h"

namespace {

const winlayer::DialogTemplate kUpdateTemplate = {CUpdateDlg::IDD, 0, 0, 120, 40, WS_POPUP | WS_CAPTION, 0,
                                                  "", "", 0, {}};
winlayer::ResourceRegistration g_updateTemplate(kUpdateTemplate);

bool ContainsWithoutCase(const std::string& text, const std::string& part) {
  // An empty part counts as found in any text. The size test also keeps the unsigned arithmetic of
  // the loop within the text.
  if (part.empty() || part.size() > text.size()) return part.empty();
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < part.size() &&
           std::tolower(static_cast<unsigned char>(text[i + k])) == std::tolower(static_cast<unsigned char>(part[k]))) {
      ++k;
    }
    if (k == part.size()) return true;
  }
  return false;
}

std::string Format(const char* format, const char* text, long a, int b) {
  char line[1024];
  // Output longer than the buffer is cut to 1023 characters and still ends with a null.
  std::snprintf(line, sizeof(line), format, text, a, b);
  return line;
}

std::string Format(const char* format, const char* text, int a) {
  char line[1024];
  std::snprintf(line, sizeof(line), format, text, a);
  return line;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::string& folder) {
  std::string from = folder;
  while (!from.empty() && from.back() == '\\') from.pop_back();
  // pFrom is a list of paths that ends with an empty one: this null closes the path and the one
  // from c_str closes the list.
  from.push_back('\0');
  SHFILEOPSTRUCTA operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT;
  SHFileOperationA(&operation);
}

// The Windows path of the server's manifest as downloaded.
std::string ManifestDownloadPath() { return GetAppDirectory() + kManifestDownloadName; }

void DeleteWithSignature(const std::string& path) {
  // The results are ignored, since either file may be absent.
  DeleteFileA(path.c_str());
  DeleteFileA((path + winlayer::kSignatureSuffix).c_str());
}

std::string WindowsFolder() {
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, sizeof(folder));
  return folder;
}

// The marker is looked for in the server's URL of the entry, not in its local path.
bool IsMarkedForWindowsFolder(const ManifestRecord& entry) { return ContainsWithoutCase(entry.url, kSystemFolderMarker); }

// Why an entry cannot be written where it goes: a file where its path needs a folder. Empty when
// nothing is in the way.
std::string ObstacleOf(const ManifestRecord& entry) {
  // The test is made below the program folder itself, not below the pending folder that
  // StartDownload writes to.
  std::string base = IsMarkedForWindowsFolder(entry) ? WindowsFolder() + kWindowsFolderSeparator : GetAppDirectory();
  char text[1024];
  // Visits the parent folders from the outermost inwards: for a\b\c.dll it tests a, then a\b. A
  // folder that does not exist yet is no obstacle, and the last part, the file itself, is not
  // tested.
  for (size_t cut = entry.local.find('\\'); cut != std::string::npos; cut = entry.local.find('\\', cut + 1)) {
    DWORD attributes = GetFileAttributesA((base + entry.local.substr(0, cut)).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      std::snprintf(text, sizeof(text), kDebugFolderOverFile, entry.local.c_str(), entry.local.substr(0, cut).c_str());
      return text;
    }
  }
  return {};
}

// The server's manifest with the launcher's entry put back to the installed one, so that a
// launcher that could not be replaced is downloaded again next time.
std::string ManifestWithoutLauncher(const std::string& serverText) {
  // The server's launcher entries are dropped first and the installed ones put in their place.
  // Without an installed entry the result has none, which BuildPendingList treats as a file still
  // to be fetched.
  CFileInfo server;
  CFileInfo installed;
  server.Parse(serverText);
  installed.LoadFile(GetManifestPath());
  for (auto it = server.m_files.begin(); it != server.m_files.end();) {
    it = IsSameLocalPath(it->first, kLauncherFileName) ? server.m_files.erase(it) : std::next(it);
  }
  for (const auto& [local, record] : installed.m_files) {
    if (IsSameLocalPath(local, kLauncherFileName)) server.m_files[local] = record;
  }
  return FormatManifest(server.m_files);
}

}  // namespace

BEGIN_MESSAGE_MAP(CUpdateDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg() : CDialog(IDD) { m_client.Start(); }

CUpdateDlg::~CUpdateDlg() { m_client.Stop(); }

BOOL CUpdateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // OnManifestReply goes by the size of the file on disk, so a manifest left by an earlier run
  // could pass for this run's answer.
  DeleteWithSignature(ManifestDownloadPath());
  m_client.Request(theApp.m_serverAddress.m_url + kManifestRequestPath, "", "", m_hWnd, kTagManifest,
                   ManifestDownloadPath());
  return TRUE;
}

void CUpdateDlg::BuildPendingList(std::list<ManifestRecord>* list, const std::string& installedPath,
                                  const std::string& serverText) {
  CFileInfo installed;
  CFileInfo server;
  installed.LoadFile(installedPath);
  server.Parse(serverText);
  for (const auto& [local, entry] : server.m_files) {
    const ManifestRecord* old = FindManifestEntry(installed.m_files, local);
    // Versions compare by their leading whole number: "12" is newer than "9", and equal numbers
    // mean no download. An entry that is not installed is taken whatever its version. Entries
    // known only to the installed manifest are left alone.
    if (!old || std::atoi(old->version.c_str()) < std::atoi(entry.version.c_str())) list->push_back(entry);
  }
}

LRESULT CUpdateDlg::OnReply(WPARAM wParam, LPARAM) {
  // The message hands the task over to this method. The handlers only borrow it by reference, and
  // it is deleted below after they return.
  CHttpTask* reply = reinterpret_cast<CHttpTask*>(wParam);
  bool goOn = true;
  if (reply->m_status == kStatusOk) {
    // File downloads are requested with an empty tag, so they are what reaches the last branch.
    if (reply->m_tag == kTagManifest) OnManifestReply(*reply);
    else if (reply->m_tag == kTagManifestSignature) OnManifestSignatureReply(*reply);
    else if (reply->m_tag == kTagSignature) goOn = OnSignatureReply(*reply);
    else goOn = OnDownloadReply(*reply);
  }
  delete reply;
  if (goOn) CDialog::OnOK();
  return 0;
}

void CUpdateDlg::OnManifestReply(const CHttpTask&) {
  std::string path = ManifestDownloadPath();
  int size = GetFileSizeOf(CString(path));
  // A server without a manifest answers with nothing: no update, nothing to say.
  if (size <= 0) {
    DeleteWithSignature(path);
    return;
  }
  // The size is above zero here, so the cast cannot turn a negative number into a huge one.
  if (static_cast<unsigned long>(size) > kMaxInflatedBody) {
    LogPrintLevel7(kDebugManifestOverLimit, size, kMaxInflatedBody);
    DeleteWithSignature(path);
    return;
  }
  m_client.Request(theApp.m_serverAddress.m_url + kManifestSignatureRequestPath, "", "", m_hWnd,
                   kTagManifestSignature, path + winlayer::kSignatureSuffix);
}

void CUpdateDlg::OnManifestSignatureReply(const CHttpTask&) {
  std::string path = ManifestDownloadPath();
  // Not one entry is read before the publisher's signature over the bytes as served is checked.
  bool hasSignature = GetFileSizeOf(CString(path + winlayer::kSignatureSuffix)) > 0;
  bool signedByPublisher = hasSignature && PassesSignatureCheck(path);
  std::string text;
  // A manifest that passes the check but cannot be read is treated and logged like one with a bad
  // signature.
  if (signedByPublisher && !ReadWholeFile(path, &text)) signedByPublisher = false;
  // Both files go whatever the outcome; from here on the text in memory is the manifest.
  DeleteWithSignature(path);
  if (!signedByPublisher) {
    LogPrintLevel7("%s", hasSignature ? kDebugManifestBadSignature : kDebugManifestUnsigned);
    return;
  }
  // Signed as served, in the server's code page; read as the program's text.
  m_serverManifest = ServerBytesToText(text, CurrentServerCodePage());
  TakeManifest();
}

void CUpdateDlg::TakeManifest() {
  m_pending.clear();
  CFileInfo server;
  server.Parse(m_serverManifest);
  std::string refusal = server.m_refusal;
  if (refusal.empty()) {
    BuildPendingList(&m_pending, GetManifestPath(), m_serverManifest);
    for (const ManifestRecord& entry : m_pending) {
      // All pending entries are tested before the first request, so an obstacle in the last one
      // still stops the update before any file is fetched.
      refusal = ObstacleOf(entry);
      if (!refusal.empty()) break;
    }
  }
  if (!refusal.empty()) {
    // Refused whole: a manifest that cannot be laid out would fail at every start.
    LogPrintLevel7(kDebugManifestRefused, refusal.c_str());
    m_pending.clear();
    return;
  }
  LogPrintLevel7(kDebugManifestTaken, static_cast<int>(m_pending.size()), static_cast<int>(server.m_files.size()));
  // With nothing to fetch, FinishUpdate does not run and the installed manifest stays as it is.
  if (m_pending.empty()) return;
  // Files left in temp\ by an earlier run were never checked against this manifest.
  RemoveTree(GetAppDirectory() + kPendingFolderName);
  StartDownload();
}

// Needs a non-empty m_pending. It changes nothing in the list, so RejectDownload can call it again
// to repeat the same entry.
void CUpdateDlg::StartDownload() {
  const ManifestRecord& entry = m_pending.front();
  size_t slash = entry.url.rfind('/');
  // The label shows the last part of the URL: "bin/app.dll" gives the prefix followed by
  // "app.dll".
  m_label = slash == std::string::npos ? CString(kDownloadLabelNone)
                                       : CString(kDownloadLabelPrefix) + entry.url.substr(slash + 1);
  m_finalPath = GetAppDirectory() + kPendingFolderName + entry.local;
  // For ordinary entries both paths are equal. AcceptDownload and RejectDownload compare them to
  // tell whether a temporary copy is involved.
  m_downloadPath = m_finalPath;
  m_expectedSize = std::strtol(entry.filesize.c_str(), nullptr, 10);
  if (IsMarkedForWindowsFolder(entry)) {
    // The good copy in the Windows folder stays until the new one has passed its checks.
    m_finalPath = WindowsFolder() + kWindowsFolderSeparator + entry.local;
    m_downloadPath = m_finalPath + kPartialDownloadSuffix;
  }
  m_url = theApp.m_serverAddress.m_url + kUpdateUrlSeparator + entry.url;
  m_client.Request(m_url, "", "", m_hWnd, "", m_downloadPath);
}

void CUpdateDlg::RequestSignature() {
  // Uses the m_url and m_downloadPath set by StartDownload, so it belongs to the file just
  // received; the signature is stored beside it.
  m_client.Request(m_url + kUpdateSignatureSuffix, "", "", m_hWnd, kTagSignature,
                   m_downloadPath + winlayer::kSignatureSuffix);
}

bool CUpdateDlg::OnDownloadReply(const CHttpTask& reply) {
  int size = GetFileSizeOf(CString(reply.m_request.m_downloadPath));
  // A negative size is refused even when the manifest states the same negative number.
  if (size != m_expectedSize || size < 0) return RejectDownload(Rejection::kSize, size);
  // Every file of an update is signed, whatever it is.
  RequestSignature();
  return true;
}

bool CUpdateDlg::OnSignatureReply(const CHttpTask&) {
  int size = GetFileSizeOf(CString(m_downloadPath));
  // m_finalPath carries the real file name, while m_downloadPath may end in the suffix of a
  // partial download.
  switch (CheckUpdateFile(m_downloadPath, m_finalPath)) {
    case UpdateFileCheck::kSignature: return RejectDownload(Rejection::kSignature, size);
    case UpdateFileCheck::kNotAProgram: return RejectDownload(Rejection::kNotAProgram, size);
    case UpdateFileCheck::kPasses: break;
  }
  return AcceptDownload(size);
}

bool CUpdateDlg::AcceptDownload(int size) {
  if (m_downloadPath != m_finalPath) {
    std::string signature = m_downloadPath + winlayer::kSignatureSuffix;
    bool hasSignature = _access(signature.c_str(), 0) == 0;
    // The signature is moved only after the file itself has been, and only when there is one.
    // Either failure leads to the rejection below.
    if (!MoveFileExA(m_downloadPath.c_str(), m_finalPath.c_str(), MOVEFILE_REPLACE_EXISTING) ||
        (hasSignature && !MoveFileExA(signature.c_str(), (m_finalPath + winlayer::kSignatureSuffix).c_str(),
                                      MOVEFILE_REPLACE_EXISTING))) {
      return RejectDownload(Rejection::kMove, size);
    }
  }
  // Taken off the list only after the moves, so a failure above leaves the entry at the front to
  // be fetched again.
  m_pending.pop_front();
  // Logged before ContinueOrFinish, which gives m_label the text of the next file or clears it.
  WriteDailyLog(kLogCategoryInfo, Format(kLogDownloadOkFormat, m_label.GetString(), size));
  ContinueOrFinish();
  return true;
}

bool CUpdateDlg::RejectDownload(Rejection why, int size) {
  size_t cut = m_finalPath.rfind('\\');
  CString text;
  if (cut == std::string::npos) {
    text = kUpdateSizeMsgNoName;
  } else {
    m_label = m_finalPath.substr(cut + 1);
    text = CString(kUpdateSizeMsgPrefix) + m_label + kUpdateSizeMsgSuffix;
  }
  // Points into m_label, so it has to be taken after the label's last change above.
  const char* name = m_label.GetString();
  switch (why) {
    case Rejection::kSize:
      WriteDailyLog(kLogCategoryWarning, Format(kLogSizeMismatchFormat, name, m_expectedSize, size));
      break;
    case Rejection::kSignature: WriteDailyLog(kLogCategoryWarning, Format(kLogSignatureFailedFormat, name, size)); break;
    case Rejection::kNotAProgram: WriteDailyLog(kLogCategoryWarning, Format(kLogNotAProgramFormat, name, size)); break;
    case Rejection::kMove: WriteDailyLog(kLogCategoryWarning, Format(kLogMoveFailedFormat, name, size)); break;
  }
  // A rejected file in the Windows folder is only ever the temporary copy.
  if (m_downloadPath != m_finalPath) DeleteWithSignature(m_downloadPath);
  CNoticeDlg notice(text);
  // OK requests the same entry once more. Any other answer returns false, which keeps OnReply from
  // calling OnOK; the entry stays in the list.
  if (notice.DoModal() != IDOK) return false;
  StartDownload();
  return true;
}

void CUpdateDlg::ContinueOrFinish() {
  if (!m_pending.empty()) {
    StartDownload();
    return;
  }
  // m_finished lets the closing steps run once per dialog object.
  if (!m_finished) FinishUpdate();
}

void CUpdateDlg::FinishUpdate() {
  std::string dir = GetAppDirectory();
  std::string pendingLauncher = dir + kPendingFolderName + kLauncherFileName;
  std::string manifest = m_serverManifest;
  // The launcher is copied into the program folder here, while the other files below the pending
  // folder stay where they are. It is present only when this update fetched it.
  if (_access(pendingLauncher.c_str(), 0) == 0) {
    std::string launcher = dir + kLauncherFileName;
    std::string signature = pendingLauncher + winlayer::kSignatureSuffix;
    // FALSE lets the copy overwrite the installed launcher. The call fails when that file cannot
    // be written, for example while it is running.
    bool copied = CopyFileA(pendingLauncher.c_str(), launcher.c_str(), FALSE) != FALSE;
    if (copied && _access(signature.c_str(), 0) == 0) {
      copied = CopyFileA(signature.c_str(), (launcher + winlayer::kSignatureSuffix).c_str(), FALSE) != FALSE;
    }
    if (!copied) {
      // Not recorded as done: the manifest keeps the installed launcher's entry.
      WriteDailyLog(kLogCategoryWarning, kLogLauncherCopyFailed);
      manifest = ManifestWithoutLauncher(m_serverManifest);
    }
    // Removed after a failed copy too: the manifest text built above makes a later update fetch it
    // again.
    DeleteWithSignature(pendingLauncher);
  }
  m_finished = true;
  // The installed manifest is replaced directly only when no download went to temp\; a failed
  // write of the pending manifest must not make the installed one claim files it lacks.
  if (IsFolder(dir + kPendingFolderName)) {
    if (!WriteWholeFile(dir + kPendingManifestName, &manifest)) WriteDailyLog(kLogCategoryWarning, kLogManifestWriteFailed);
  } else {
    WriteWholeFile(GetManifestPath(), &manifest);
  }
  theApp.m_loginDlg.m_seconds = 0;
  m_label = "";
  CNoticeDlg notice(kUpdateDoneNotice);
  notice.DoModal();
}
