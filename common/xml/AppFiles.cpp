/*
 * Derives the program folder from the running module's path and moves whole files between disk and
 * memory. GetAppDir and GetManifestPath both build on GetAppDirectory, which leaves the path
 * cutting to ProgramFolderOf. Reading collects into a local string and writing into a temporary
 * file, so a partial result never reaches the caller's string or the target name.
 */
#include "AppFiles.h"

#include <cstdio>

#include "windows.h"

std::string ProgramFolderOf(const std::string& modulePath) {
  size_t cut = modulePath.find_last_of("\\/");
  std::string folder;
  if (cut != std::string::npos) folder = modulePath.substr(0, cut + 1);
  else if (modulePath.size() >= 2 && modulePath[1] == ':') folder = modulePath.substr(0, 2);
  // "C:prog.exe" has no separator, so "C:" arrives here and becomes "C:\"; an empty path becomes
  // "\".
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

CString GetAppDir() { return CString(GetAppDirectory()); }

std::string GetAppDirectory() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A truncated path returns n == MAX_PATH and a failure returns 0; both count as an empty path.
  return ProgramFolderOf(std::string(path, n < MAX_PATH ? n : 0));
}

std::string GetManifestPath() { return GetAppDirectory() + "FileInfo.xml"; }

bool ReadWholeFile(std::string path, std::string* out) {
  if (!out) return false;
  out->clear();
  FILE* file = winlayer::OpenFile(path, "rb");
  if (!file) return false;
  std::string data;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) data.append(chunk, n);
  // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it needs
  // the file still open.
  bool ok = !std::ferror(file);
  std::fclose(file);
  if (!ok) return false;
  // The callers treat the content as text: it ends at its first NUL byte.
  size_t nul = data.find('\0');
  if (nul != std::string::npos) data.resize(nul);
  out->swap(data);
  return true;
}

bool WriteWholeFile(std::string path, const std::string* text) {
  if (!text || path.empty()) return false;
  std::string temp = path + ".tmp" + std::to_string(GetCurrentProcessId());
  FILE* file = winlayer::OpenFile(temp, "wb");
  if (!file) return false;
  bool ok = std::fwrite(text->data(), 1, text->size(), file) == text->size();
  // Buffered bytes may fail only at the flush or close. Both calls stand before "&& ok" so that
  // they run even after a failed write.
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok) {
    // An existing file keeps its mode, and a link stays a link whose target gets the text.
    bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    // ReplaceFileA needs an existing target, so a new name takes the move instead.
    ok = (exists ? ReplaceFileA(path.c_str(), temp.c_str(), nullptr, 0, nullptr, nullptr)
                 : MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) != FALSE;
  }
  if (!ok) DeleteFileA(temp.c_str());
  return ok;
}

int GetFileSizeOf(CString path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  FindClose(find);
  return static_cast<int>(data.nFileSizeLow);
}
