// The filter's memory claim.
#include "module/filter/memory_claim.h"

#include <algorithm>
#include <limits>

namespace Project {

int32_t MemoryClaim(int32_t planes, int32_t width, int32_t height) {
  const int64_t p = planes;
  const int64_t w = width;
  const int64_t h = height;
  // The sum is computed in 64 bits, then clamped to the range 0 to INT32_MAX. For example, planes
  // 3, width 10 and height 20 give 10 + 20 + 2 × (61 × 10 + 10 + 40) = 1350.
  const int64_t claim = w + h + 2 * ((p * h + 1) * w + w + 2 * h);
  return static_cast<int32_t>(std::clamp<int64_t>(claim, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace Project
