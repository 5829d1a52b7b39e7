// Frame-sized buffers, in huge pages on Linux.
#include "standin/frame_bytes.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Standin {

void FrameBytesFree::operator()(uint8_t* bytes) const {
  std::free(bytes);
}

FrameBytes TryNewFrameBytes(size_t count) {
  void* bytes = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kHugePage = size_t{2} << 20;
  if (count >= kHugePage) {
    if (posix_memalign(&bytes, kHugePage, count) != 0) return nullptr;
    // Advice only: where it is refused the pages are the ordinary ones.
    madvise(bytes, count / kHugePage * kHugePage, MADV_HUGEPAGE);
    return FrameBytes(static_cast<uint8_t*>(bytes));
  }
#endif
  bytes = std::malloc(count == 0 ? 1 : count);
  return FrameBytes(static_cast<uint8_t*>(bytes));
}

}  // namespace Standin
