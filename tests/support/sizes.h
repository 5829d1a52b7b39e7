// Byte sizes for memory tests.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t kMiB = 1024 * 1024;
inline constexpr std::uint64_t kGiB = 1024 * kMiB;
