// The bytes a buffer of `rows` rows spans, whichever way its rows run, so that
// an input and an output that must stay apart can be told to overlap.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Project {

struct ByteSpan {
  uintptr_t begin;
  uintptr_t end;  // exclusive
};

inline ByteSpan BufferSpan(const uint8_t* base, int32_t rowBytes, int32_t columnBytes,
                           int32_t columns, int32_t rows, int32_t pixelBytes) {
  const auto start = reinterpret_cast<uintptr_t>(base);
  const int64_t rowReach = static_cast<int64_t>(rows - 1) * rowBytes;
  const int64_t lineReach = static_cast<int64_t>(columns - 1) * columnBytes + pixelBytes;
  const int64_t low = std::min<int64_t>(rowReach, 0);
  const int64_t high = std::max<int64_t>(rowReach, 0) + lineReach;
  return {start + static_cast<uintptr_t>(low), start + static_cast<uintptr_t>(high)};
}

inline bool Overlap(const ByteSpan& a, const ByteSpan& b) {
  return a.begin < b.end && b.begin < a.end;
}

}  // namespace Project
