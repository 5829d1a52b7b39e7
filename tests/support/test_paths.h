// Paths that CMake hands to the tests, usable under Wine as well (Wine sees the
// Unix root as drive Z:).
#pragma once

#include <cstdlib>
#include <string>

inline std::string TestPath(const std::string& path) {
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
  return path;
}

// The module file under test: $FRINGE_MODULE when set, else `built`, the one
// this build made.
inline std::string ModuleFile(const std::string& built) {
  const char* path = std::getenv("FRINGE_MODULE");
  return path != nullptr && *path != '\0' ? path : TestPath(built);
}
