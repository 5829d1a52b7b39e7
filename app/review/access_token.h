// The secret every request to the review server must carry.
#pragma once

#include <string>

namespace Tool {

// 32 hexadecimal digits (128 bits) from the system's random source.
// Throws std::runtime_error when no random source can be read.
std::string NewAccessToken();

// Compares in time that depends only on the lengths, so that a wrong guess
// tells nothing about how much of it was right.
bool SameToken(const std::string& given, const std::string& expected);

}  // namespace Tool
