// The paper's geometry on a hard page: its corners (turned and sheared), its
// sides as half-planes, a margin's inset outline and the visible part of an
// outline that runs over the page's edge.
#pragma once

#include <array>
#include <optional>

#include "synth/hard_pages.h"

namespace Synth {

using Corners = std::array<std::array<double, 2>, 4>;

// One side of a convex outline as a half-plane: inward unit normal and offset,
// plus the side's start point, direction and length for the lid's shadows.
struct HalfPlane {
  double nx = 0.0, ny = 0.0, c = 0.0;  // inside: nx * x + ny * y + c > 0
  double ax = 0.0, ay = 0.0, ux = 0.0, uy = 0.0, length = 0.0;

  double Inside(double x, double y) const { return nx * x + ny * y + c; }
  double Along(double x, double y) const { return (x - ax) * ux + (y - ay) * uy; }
};

// Sides of a clockwise-on-screen quad (y downward), inward normals.
std::array<HalfPlane, 4> HalfPlanesOf(const Corners& q);

// The paper's corners: the generator's rectangle, with the bottom edge slid
// along the top edge so that the left and right sides turn by the shear.
Corners PaperCorners(const HardPageRecipe& s);

// The quad moved inward by the same distance on every side.
Corners Inset(const Corners& q, double by);

// The quad clipped to the page rectangle; nullopt unless the visible part is
// again a quad. Corners start at the one nearest the paper's own top-left.
std::optional<Corners> ClipToPage(const Corners& q, double width, double height,
                                  double angleDegrees);

// Half extents of the turned paper along x and y.
std::array<double, 2> PaperReach(const HardPageRecipe& s);

}  // namespace Synth
