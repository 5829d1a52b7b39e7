// Checks of a page view and bilinear gray sampling.
#include "pageanalysis/page_image.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace PageAnalysis {

// A view passes only when every field can be read: the result is empty then, and otherwise the
// first problem found, checked in the order below.
std::string CheckPageImage(const PageImage& page) {
  if (page.pixels == nullptr) return "the page has no pixels";
  if (page.width < 1 || page.height < 1) return "the page is empty";
  if (page.channels != 1 && page.channels != 3) return "the page is neither gray nor RGB";
  if (page.pixelBytes < page.channels) return "a pixel is narrower than its channels";
  const std::ptrdiff_t rowNeeded = static_cast<std::ptrdiff_t>(page.width) * page.pixelBytes;
  // The row step's size is compared, so a negative rowBytes, rows running upward in memory, passes
  // when it still spans a row's pixels.
  if (std::llabs(static_cast<long long>(page.rowBytes)) < rowNeeded)
    return "a row is narrower than its pixels";
  return {};
}

FrameBytes NewFrameBytes(size_t count) {
  // A failed allocation comes back empty and is turned into std::bad_alloc, so callers never see a
  // null buffer.
  FrameBytes bytes = Standin::TryNewFrameBytes(count);
  if (!bytes) throw std::bad_alloc();
  return bytes;
}

}  // namespace PageAnalysis
