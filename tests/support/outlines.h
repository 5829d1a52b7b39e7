// Outlines for the refinement tests: a rectangle turned about its centre.
#pragma once

#include <cmath>
#include <numbers>

#include "pageanalysis/geometry.h"

namespace TestSupport {

// The corners of a w x h rectangle about `centre`, clockwise from the
// top-left, turned anticlockwise on screen (y downward) by a positive angle.
inline PageAnalysis::Quad TurnedRectangle(PageAnalysis::Vec2 centre, double w, double h,
                                          double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  PageAnalysis::Quad q;
  for (int k = 0; k < 4; ++k) {
    q[k] = {centre.x + local[k][0] * c + local[k][1] * s,
            centre.y - local[k][0] * s + local[k][1] * c};
  }
  return q;
}

}  // namespace TestSupport
