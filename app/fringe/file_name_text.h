// File names as the JSON output carries them. Names on disk are bytes; JSON
// strings are UTF-8. A name that is valid UTF-8 is written as it is; any
// other name is written with each byte outside valid UTF-8 as \xNN and each
// backslash as \\ (and its line says "file_escaped": true), so that two
// names never read the same and the bytes can be recovered exactly.
#pragma once

#include <string>

namespace Tool {

bool IsValidUtf8(const std::string& text);

// The name as the JSON "file" field holds it.
std::string FileNameText(const std::string& name);

// The bytes of a name written by FileNameText with escaping.
// Throws std::invalid_argument on a malformed escape.
std::string FileNameFromEscaped(const std::string& text);

}  // namespace Tool
