// The trace file on Windows: the conventional POSIX folder becomes the user's
// temporary folder; a reparse point planted there is never followed.
#include <windows.h>

#include "module/platform/platform.h"
#include "module/platform/windows/wide_text.h"

namespace Vireo::Platform {

// Keeps only the name after the last slash or backslash and places it in the temporary folder,
// e.g. "/tmp/trace.log" becomes that folder plus "trace.log"; the folder returned ends in a
// separator.
std::string TraceFilePath(const std::string& conventionalPath) {
  const size_t slash = conventionalPath.find_last_of("/\\");
  const std::string name =
      slash == std::string::npos ? conventionalPath : conventionalPath.substr(slash + 1);
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // 0 means the call failed, a length above MAX_PATH that the folder did not fit; either way the
  // path is kept unchanged.
  if (length == 0 || length > MAX_PATH) return conventionalPath;
  return Utf8FromWide(std::wstring(folder, length)) + name;
}

bool AppendTraceLine(const std::string& path, const std::string& line, bool replaceExisting) {
  const std::wstring widePath = WideFromUtf8(path);
  if (replaceExisting) DeleteFileW(widePath.c_str());
  // FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself rather than its target; OPEN_ALWAYS
  // creates the file when absent.
  HANDLE file =
      CreateFileW(widePath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = false;
  BY_HANDLE_FILE_INFORMATION info{};
  // Only a disk file that is not a reparse point is written; anything else is closed untouched and
  // false returned.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) != FALSE &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    DWORD count = 0;
    // A short write counts as a failure.
    written =
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &count, nullptr) != FALSE &&
        count == line.size();
  }
  CloseHandle(file);
  return written;
}

}  // namespace Vireo::Platform
