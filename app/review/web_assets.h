// The review page's files, built into the program (web_assets.cpp is
// generated from web/ at build time by embed_web.cmake).
#pragma once

#include <string_view>

namespace Tool {

// The file's contents, or an empty view when no such file was built in.
std::string_view WebAsset(std::string_view name);

}  // namespace Tool
