// Corners, half-planes, insets and clipping of the paper's outline.
#include "synth/paper_geometry.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace Synth {

// Side k runs from corner k to corner k + 1, wrapping round. The offset c is chosen so that Inside
// is zero at the side's start. For the clockwise square (0,0), (10,0), (10,10), (0,10), side 0
// gets normal (0, 1), and (5, 5) is inside by 5.
std::array<HalfPlane, 4> HalfPlanesOf(const Corners& q) {
  std::array<HalfPlane, 4> sides{};
  for (int k = 0; k < 4; ++k) {
    const auto& a = q[k];
    const auto& b = q[(k + 1) % 4];
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    const double len = std::hypot(dx, dy);
    HalfPlane& h = sides[k];
    h.ax = a[0];
    h.ay = a[1];
    h.ux = dx / len;
    h.uy = dy / len;
    h.length = len;
    // Turning the side's direction a quarter turn clockwise on screen points inward.
    h.nx = -h.uy;
    h.ny = h.ux;
    h.c = -(h.nx * a[0] + h.ny * a[1]);
  }
  return sides;
}

// The top corners move back along the top edge by shift and the bottom corners move forward, so
// the centre stays put. For a height of 100 and a shear of 45 degrees, shift is 50, giving a 100
// px lean over 100 px: 45 degrees.
Corners PaperCorners(const HardPageRecipe& s) {
  PhotoRecipe photo{s.centerX, s.centerY, s.paperWidth, s.paperHeight, s.angleDegrees};
  Corners c = PhotoCorners(photo);
  const double shift = 0.5 * s.paperHeight * std::tan(s.shearDegrees * std::numbers::pi / 180.0);
  // The top edge has length paperWidth, so dividing by it gives the edge's unit direction.
  const double ux = (c[1][0] - c[0][0]) / s.paperWidth;
  const double uy = (c[1][1] - c[0][1]) / s.paperWidth;
  for (int k = 0; k < 4; ++k) {
    const double d = k < 2 ? -shift : shift;
    c[k][0] += d * ux;
    c[k][1] += d * uy;
  }
  return c;
}

// Corner k is where the side ending at it meets the side starting at it, each moved inward by
// `by`; the pair of equations is solved by Cramer's rule. For the square 0 to 10 inset by 1,
// corner 0 becomes (1, 1). A negative `by` moves the sides outward.
Corners Inset(const Corners& q, double by) {
  const auto sides = HalfPlanesOf(q);
  Corners out{};
  for (int k = 0; k < 4; ++k) {
    const HalfPlane& p = sides[(k + 3) % 4];
    const HalfPlane& n = sides[k];
    // Solve p.n . x = -(p.c) + by and n.n . x = -(n.c) + by.
    const double r1 = by - p.c;
    const double r2 = by - n.c;
    const double det = p.nx * n.ny - p.ny * n.nx;
    out[k] = {(r1 * n.ny - p.ny * r2) / det, (p.nx * r2 - r1 * n.nx) / det};
  }
  return out;
}

// Sutherland–Hodgman clipping against x >= 0, x <= width, y >= 0 and y <= height, where points on
// an edge count as inside. A cut-off corner leaves five vertices and a quad wholly off the page
// leaves none; both give nullopt.
std::optional<Corners> ClipToPage(const Corners& q, double width, double height,
                                  double angleDegrees) {
  std::vector<std::array<double, 2>> poly(q.begin(), q.end());
  // Each edge a to b keeps a when it is inside and adds the crossing when a and b lie on different
  // sides. The crossing's divisor is therefore never zero.
  auto clip = [&poly](auto inside, auto cross) {
    std::vector<std::array<double, 2>> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const auto& a = poly[i];
      const auto& b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a);
      const bool ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) out.push_back(cross(a, b));
    }
    poly = std::move(out);
  };
  auto atX = [](const std::array<double, 2>& a, const std::array<double, 2>& b, double x) {
    const double t = (x - a[0]) / (b[0] - a[0]);
    return std::array<double, 2>{x, a[1] + t * (b[1] - a[1])};
  };
  auto atY = [](const std::array<double, 2>& a, const std::array<double, 2>& b, double y) {
    const double t = (y - a[1]) / (b[1] - a[1]);
    return std::array<double, 2>{a[0] + t * (b[0] - a[0]), y};
  };
  clip([](const auto& p) { return p[0] >= 0.0; },
       [&](const auto& a, const auto& b) { return atX(a, b, 0.0); });
  clip([&](const auto& p) { return p[0] <= width; },
       [&](const auto& a, const auto& b) { return atX(a, b, width); });
  clip([](const auto& p) { return p[1] >= 0.0; },
       [&](const auto& a, const auto& b) { return atY(a, b, 0.0); });
  clip([&](const auto& p) { return p[1] <= height; },
       [&](const auto& a, const auto& b) { return atY(a, b, height); });
  if (poly.size() != 4) return std::nullopt;
  const double a = angleDegrees * std::numbers::pi / 180.0;
  size_t first = 0;
  double best = 0.0;
  for (size_t i = 0; i < 4; ++i) {
    // Position along the paper's own right and down directions.
    const double u = poly[i][0] * std::cos(a) - poly[i][1] * std::sin(a);
    const double v = poly[i][0] * std::sin(a) + poly[i][1] * std::cos(a);
    // The strict comparison makes the earliest vertex win a tie.
    if (i == 0 || u + v < best) {
      best = u + v;
      first = i;
    }
  }
  Corners out{};
  for (size_t i = 0; i < 4; ++i) out[i] = poly[(first + i) % 4];
  return out;
}

// The half extents of the turned rectangle's bounding box, plus the shear's corner shift on both
// axes. At angle 0 with no shear, a 200 x 100 paper gives {100, 50}.
std::array<double, 2> PaperReach(const HardPageRecipe& s) {
  const double a = s.angleDegrees * std::numbers::pi / 180.0;
  const double extra =
      0.5 * s.paperHeight * std::abs(std::tan(s.shearDegrees * std::numbers::pi / 180.0));
  return {std::abs(std::cos(a)) * s.paperWidth * 0.5 + std::abs(std::sin(a)) * s.paperHeight * 0.5 +
              extra,
          std::abs(std::sin(a)) * s.paperWidth * 0.5 + std::abs(std::cos(a)) * s.paperHeight * 0.5 +
              extra};
}

}  // namespace Synth
