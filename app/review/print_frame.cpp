// Frames of dragged outlines.
#include "app/review/print_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tool {

namespace {

double Distance(const ReviewPoint& a, const ReviewPoint& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

PhotoFrame FrameOfQuad(const ReviewQuad& c, int margin) {
  PhotoFrame f;
  f.centreX = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0;
  f.centreY = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0;
  const double across = (Distance(c[0], c[1]) + Distance(c[3], c[2])) / 2.0 + 1.0;
  const double down = (Distance(c[0], c[3]) + Distance(c[1], c[2])) / 2.0 + 1.0;
  f.width = std::max(1, static_cast<int>(std::lround(across)) + 2 * margin);
  f.height = std::max(1, static_cast<int>(std::lround(down)) + 2 * margin);
  // The print's rightward direction, from the top and bottom sides and from
  // the left and right sides turned a quarter: their sum evens out a
  // slightly skewed outline.
  const double rx = (c[1].x - c[0].x) + (c[2].x - c[3].x) + (c[3].y - c[0].y) + (c[2].y - c[1].y);
  const double ry = (c[1].y - c[0].y) + (c[2].y - c[3].y) - (c[3].x - c[0].x) - (c[2].x - c[1].x);
  // Positive when the print's top side points up to the right (counter-clockwise).
  f.angleDegrees = std::atan2(-ry, rx) * 180.0 / std::numbers::pi;
  return f;
}

PhotoOutline OutlineOfQuad(const ReviewQuad& c) {
  PhotoOutline o;
  for (size_t k = 0; k < 4; ++k) {
    o.corners[k] = {static_cast<int32_t>(std::lround(c[k].x)),
                    static_cast<int32_t>(std::lround(c[k].y))};
  }
  o.angle = FrameOfQuad(c, 0).angleDegrees;
  return o;
}

}  // namespace Tool
