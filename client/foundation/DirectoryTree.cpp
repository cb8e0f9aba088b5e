#include "FoundationTexts.h"
#include "HttpTransport.h"
#include "windows.h"

namespace {

bool IsDriveRoot(const CString& folder) { return folder.GetLength() == 2 && folder[1] == ':'; }

}  // namespace

void MakeParentDirectory(const std::string& path) {
  CString folder(path);
  folder.Replace(kAltPathSeparator, "\\");
  int slash = folder.ReverseFind('\\');
  // A bare file name goes into the current folder, which exists.
  if (slash < 0) return;
  MakeDirectoryTree(folder.Left(slash));
}

void MakeDirectoryTree(CString folder) {
  if (folder.Right(1) == "\\") folder = folder.Left(folder.GetLength() - 1);
  // Nothing to create above an empty path, a root or a drive.
  if (folder.IsEmpty() || IsDriveRoot(folder)) return;
  if (GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES) return;
  int slash = folder.ReverseFind('\\');
  if (slash > 0) MakeDirectoryTree(folder.Left(slash));
  CreateDirectoryA(folder, nullptr);
}
