// Checks of a page view and bilinear gray sampling.
#include "pageanalysis/page_image.h"

#include <cmath>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace PageAnalysis {

std::string CheckPageImage(const PageImage& page) {
  if (page.pixels == nullptr) return "the page has no pixels";
  if (page.width < 1 || page.height < 1) return "the page is empty";
  if (page.channels != 1 && page.channels != 3) return "the page is neither gray nor RGB";
  if (page.pixelBytes < page.channels) return "a pixel is narrower than its channels";
  const std::ptrdiff_t rowNeeded = static_cast<std::ptrdiff_t>(page.width) * page.pixelBytes;
  if (std::llabs(static_cast<long long>(page.rowBytes)) < rowNeeded)
    return "a row is narrower than its pixels";
  return {};
}

void FrameBytesFree::operator()(uint8_t* bytes) const {
  std::free(bytes);
}

FrameBytes NewFrameBytes(size_t count) {
  constexpr size_t kHugePage = size_t{2} << 20;
  void* bytes = nullptr;
  if (count >= kHugePage) {
    if (posix_memalign(&bytes, kHugePage, count) != 0) bytes = nullptr;
#if defined(MADV_HUGEPAGE)
    // Advice only: where it is refused the pages are the ordinary ones.
    if (bytes != nullptr) madvise(bytes, count / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
  } else {
    bytes = std::malloc(count == 0 ? 1 : count);
  }
  if (bytes == nullptr) throw std::bad_alloc();
  return FrameBytes(static_cast<uint8_t*>(bytes));
}

}  // namespace PageAnalysis
