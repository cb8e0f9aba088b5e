#include "UpdateInstaller.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "AppFiles.h"
#include "CodeSignature.h"
#include "DailyLog.h"
#include "DailyLogTexts.h"
#include "io.h"
#include "shellapi.h"
#include "shlwapi.h"
#include "windows.h"
#include "winlayer/CodeSigning.h"

namespace {

CString SystemFolder() {
  char sys[MAX_PATH] = {};
  UINT n = GetSystemDirectoryA(sys, sizeof(sys));
  return n > 0 && n < sizeof(sys) ? CString(sys) : CString();
}

bool Exists(const CString& path) { return _access(path, 0) == 0; }

// The size check of one pending file: only the entry whose local is that very file counts.
bool HasManifestSize(const CString& file, const std::string& relative, const std::list<ManifestRecord>& updateList) {
  for (const ManifestRecord& entry : updateList) {
    if (!IsSameLocalPath(entry.local, relative)) continue;
    unsigned long expected = std::strtoul(entry.filesize.c_str(), nullptr, 10);
    if (GetFileSizeOf(file) != static_cast<int>(expected)) return false;
  }
  return true;
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  size_t length = std::strlen(tail);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, tail) == 0;
}

bool CopyOneFile(const CString& target, const CString& source, const std::string& name, const std::string& relative,
                 const std::list<ManifestRecord>& updateList) {
  CString from = source + "\\" + name;
  CString to = target + "\\" + name;
  if (!HasManifestSize(from, relative, updateList)) return false;
  // The pending manifest is the client's own record of what it checked; a signature is the
  // check of the file beside it. Every other file is the publisher's or it is not installed.
  bool bookkeeping = IsSameLocalPath(relative, kInstalledManifest) || EndsWithNoCase(name, winlayer::kSignatureSuffix);
  if (!bookkeeping && CheckUpdateFile(from.GetString(), relative) != UpdateFileCheck::kPasses) return false;
  // Copied over the installed file, whose mode it keeps (a program stays runnable). The running
  // launcher cannot replace its own file; the client does that (see CUpdateDlg).
  if (CopyFileA(from, to, FALSE)) return true;
  return Exists(to) && name == kLauncherProgram;
}

std::string Format(const char* format, int number) {
  char line[512];
  std::snprintf(line, sizeof(line), format, number);
  return line;
}

// The failed starts of the pending update so far; 0 clears the count.
int FailedStarts(const CString& dir) {
  return static_cast<int>(GetPrivateProfileIntA(kUpdateStateSection, kFailedStartsKey, 0, dir + kUpdateStateFile));
}
void SetFailedStarts(const CString& dir, int count) {
  if (count == 0) {
    if (Exists(dir + kUpdateStateFile)) DeleteFileA(dir + kUpdateStateFile);
    return;
  }
  WritePrivateProfileStringA(kUpdateStateSection, kFailedStartsKey, std::to_string(count).c_str(), dir + kUpdateStateFile);
}

bool CopyTreeBelow(const CString& target, const CString& source, const std::list<ManifestRecord>& updateList,
                   const std::string& relative) {
  if (!PathFileExistsA(target)) CreateDirectoryA(target, nullptr);
  if (!PathFileExistsA(source)) return true;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(source + "\\*.*", &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (name[0] == '.') continue;
      CString inner = target + "\\" + name;
      if (!PathFileExistsA(inner)) CreateDirectoryA(inner, nullptr);
      // A failure inside a subfolder fails the whole update.
      ok = CopyTreeBelow(inner, source + "\\" + name, updateList, relative + name + "\\");
    } else {
      ok = CopyOneFile(target, source, name, relative + name, updateList);
    }
  } while (ok && FindNextFileA(find, &data));
  FindClose(find);
  return ok;
}

CString Unslashed(CString folder) {
  while (folder.GetLength() > 0 && folder[folder.GetLength() - 1] == '\\') folder = folder.Left(folder.GetLength() - 1);
  return folder;
}

}  // namespace

CString GetModuleDir() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string module(path, n < sizeof(path) ? n : 0);
  size_t cut = module.rfind('\\');
  return CString(cut == std::string::npos ? std::string() : module.substr(0, cut + 1));
}

void CompareManifests(std::list<ManifestRecord>* list, const std::string& installedPath,
                      const std::string& pendingPath) {
  CFileInfo installed;
  CFileInfo pending;
  installed.LoadFile(installedPath);
  pending.LoadFile(pendingPath);
  for (const auto& [local, entry] : pending.m_files) {
    auto it = installed.m_files.find(local);
    if (it == installed.m_files.end() || std::atoi(it->second.version.c_str()) < std::atoi(entry.version.c_str())) {
      list->push_back(entry);
    }
  }
}

bool CopyTree(const CString& target, const CString& source, const std::list<ManifestRecord>& updateList) {
  return CopyTreeBelow(Unslashed(target), Unslashed(source), updateList, std::string());
}

void DeleteTree(const CString& folder) {
  std::string from = Unslashed(folder).GetString();
  from.push_back('\0');  // the list ends with a second NUL
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = nullptr;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT;
  SHFileOperationA(&operation);
}

void RegisterControls(const CString& dir) {
  CString sys = SystemFolder();
  if (sys.GetLength() == 0) return;
  // The operator's print settings survive updates; the grid library is always replaced.
  CopyFileA(dir + kPrintSettingsSource, sys + kPrintSettingsTarget, TRUE);
  CopyFileA(dir + kSystemInfoSource, sys + kSystemInfoTarget, TRUE);
  CopyFileA(dir + kGridLibrarySource, sys + kGridLibraryTarget, FALSE);
  for (const ControlEntry& control : kControls) {
    CString path = control.file ? dir + control.file : sys + kGridLibraryTarget;
    RegisterOnce(kControlsSection, control.key, path, true);
  }
}

bool RegisterOnce(const char* section, const char* key, const CString& path, bool force) {
  if (GetProfileIntA(section, key, 0) != 0 && !force) return true;
  if (!RunRegsvr32(path)) {
    // Also when regsvr32 itself cannot run: win.ini must not claim the control is registered.
    char line[1024];
    std::snprintf(line, sizeof(line), kLogRegistrationFailedFormat, key, path.GetString());
    WriteDailyLog(kLogCategoryWarning, line);
    WriteProfileStringA(section, key, nullptr);
    return false;
  }
  WriteProfileStringA(section, key, kControlRegistered);
  return true;
}

bool RunRegsvr32(const CString& path, DWORD timeLimitMs) {
  // The path is quoted on the command line; a quote inside it would end the argument early.
  if (path.GetLength() == 0 || path.Find('"') >= 0) return false;
  CString sys = SystemFolder();
  if (sys.GetLength() == 0) return false;
  CString program = sys + kRegsvr32Program;
  std::string line = std::string("\"") + program.GetString() + "\"" + kRegsvr32Silent + "\"" + path.GetString() + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  bool ok = false;
  if (WaitForSingleObject(process.hProcess, timeLimitMs) == WAIT_OBJECT_0) {
    DWORD code = 1;
    ok = GetExitCodeProcess(process.hProcess, &code) && code == 0;
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ok;
}

UpdateOutcome ApplyPendingUpdate(const CString& dir, std::list<ManifestRecord>* updateList) {
  if (!Exists(dir + kPendingManifest)) {
    SetFailedStarts(dir, 0);
    RegisterControls(dir);
    return UpdateOutcome::kNothingPending;
  }
  CString installed = dir + kInstalledManifest;
  CString backup = dir + kBackupManifest;
  bool hadManifest = Exists(installed);
  // Without a backup of this very run a failure could not be undone (or would restore an
  // older backup), so the update is not started.
  bool applied = !hadManifest || CopyFileA(installed, backup, FALSE);
  if (applied) {
    CompareManifests(updateList, installed.GetString(), (dir + kPendingManifest).GetString());
    applied = CopyTree(dir, dir + kPendingFolder, *updateList);
    if (!applied) {
      if (hadManifest) CopyFileA(backup, installed, FALSE);
      else DeleteFileA(installed);
    }
  }
  if (applied) {
    SetFailedStarts(dir, 0);
    DeleteTree(dir + kPendingFolder);
    RegisterControls(dir);
    return UpdateOutcome::kApplied;
  }
  int failures = FailedStarts(dir) + 1;
  WriteDailyLog(kLogCategoryWarning, Format(kLogUpdateFailedFormat, failures));
  if (failures < kUpdateFailureLimit) {
    SetFailedStarts(dir, failures);
    return UpdateOutcome::kFailed;
  }
  // No pending update may keep the client from ever starting again: the client is the only
  // downloader, so only a start can bring a mended update.
  WriteDailyLog(kLogCategoryWarning, Format(kLogUpdateDiscardedFormat, failures));
  DeleteTree(dir + kPendingFolder);
  SetFailedStarts(dir, 0);
  RegisterControls(dir);
  return UpdateOutcome::kDiscarded;
}
