// SetPoint, ClipRect, FullImageCorners and OffsetCorners.
#include "module/analysis/geometry.h"

#include <algorithm>

namespace Project {

void SetPoint(Point& point, int16_t h, int16_t v) {
  point.h = h;
  point.v = v;
}

// Each side only moves inward. Rectangles that do not meet give left above right or top above
// bottom: left 0, right 10 clipped by left 20, right 30 gives left 20, right 10.
void ClipRect(Rect& r, const Rect& c) {
  r.right = std::min(r.right, c.right);
  r.bottom = std::min(r.bottom, c.bottom);
  r.left = std::max(r.left, c.left);
  r.top = std::max(r.top, c.top);
}

void FullImageCorners(CornerQuad& quad, const Rect& image) {
  // The corners sit on the last pixel, hence the minus one. The left and top are taken as 0
  // whatever image.left and image.top hold.
  const auto lastColumn = static_cast<int16_t>(image.right - 1);
  const auto lastRow = static_cast<int16_t>(image.bottom - 1);
  SetPoint(quad.corner[0], 0, 0);
  SetPoint(quad.corner[1], lastColumn, 0);
  SetPoint(quad.corner[2], lastColumn, lastRow);
  SetPoint(quad.corner[3], 0, lastRow);
}

void OffsetCorners(CornerQuad& quad, int16_t dh, int16_t dv) {
  for (Point& p : quad.corner) {
    p.h = static_cast<int16_t>(p.h + dh);
    p.v = static_cast<int16_t>(p.v + dv);
  }
}

}  // namespace Project
