// Paths that CMake hands to the tests, usable under Wine as well (Wine sees the
// Unix root as drive Z:).
#pragma once

#include <string>

inline std::string TestPath(const std::string& path) {
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
  return path;
}
