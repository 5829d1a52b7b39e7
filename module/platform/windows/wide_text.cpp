// Conversions between UTF-8 and UTF-16 through the system's code-page calls.
#include "module/platform/windows/wide_text.h"

#include <windows.h>

namespace Vireo::Platform {

// Two passes: the first call, with no buffer, returns the needed count of UTF-16 units, the second
// fills a string of exactly that size; empty input or a failed count gives an empty string.
std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The explicit length means no terminator is converted and embedded zeros are kept.
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), count);
  return wide;
}

// The same two passes the other way; the count is in UTF-8 bytes.
std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int count =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return {};
  std::string narrow(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), count, nullptr, nullptr);
  return narrow;
}

}  // namespace Vireo::Platform
