// Lid lines across a region at full resolution, and the cut along the best run.
#include "pageanalysis/print_split.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "pageanalysis/masked_print.h"

namespace PageAnalysis {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Cut {
  int axis = 0;         // 0: a line along the top side (cuts rows), 1: along the left side
  double offset = 0.0;  // px from the first side, mid-run
  double slope = 0.0;   // across per px along
  double width = 0.0;   // px of the run of gap lines
};

// Share of lid samples along one line of the frame: along `a` from `origin`,
// at `offset` along `b`, turned by `slope`.
double LidShare(const GraySampler& g, double lid, Vec2 origin, Vec2 a, Vec2 b, double length,
                double offset, double slope, double tolerance, double step, double maxSamples) {
  int seen = 0, lidlike = 0;
  step = std::max(step, length / maxSamples);
  for (double s = 0.5 * step; s < length; s += step) {
    const Vec2 p = origin + a * s + b * (offset + (s - 0.5 * length) * slope);
    double v = 0.0;
    if (!g.Sample(p.x, p.y, v)) continue;
    ++seen;
    if (std::abs(v - lid) <= tolerance) ++lidlike;
  }
  return seen > 0 ? static_cast<double>(lidlike) / seen : 0.0;
}

// The widest run of gap lines across one axis that leaves minSide on both sides.
std::optional<Cut> BestCut(const GraySampler& g, double lid, const Quad& q, int axis,
                           double minSide, const PrintSplitTuning& t, double tolerance) {
  const Vec2 origin = q[0];
  const Vec2 top = q[1] - q[0], left = q[3] - q[0];
  const double lenTop = Length(top), lenLeft = Length(left);
  if (!(lenTop > 0.0 && lenLeft > 0.0)) return std::nullopt;
  const Vec2 a = axis == 0 ? top * (1.0 / lenTop) : left * (1.0 / lenLeft);
  const Vec2 b = axis == 0 ? left * (1.0 / lenLeft) : top * (1.0 / lenTop);
  const double along = axis == 0 ? lenTop : lenLeft, across = axis == 0 ? lenLeft : lenTop;
  if (across < 2.0 * minSide) return std::nullopt;
  std::optional<Cut> best;
  for (const double turn : {0.0, -0.5, 0.5, -1.0, 1.0}) {
    const double slope = std::tan(turn * t.maxTurn * kPi / 180.0);
    double runStart = -1.0;
    for (double offset = minSide; offset <= across - minSide + 1.0; offset += 1.0) {
      const bool gap =
          offset <= across - minSide && LidShare(g, lid, origin, a, b, along, offset, slope,
                                                 tolerance, t.step, t.maxSamples) >= t.gapShare;
      if (gap && runStart < 0.0) runStart = offset;
      if (gap || runStart < 0.0) continue;
      const double width = offset - runStart;
      if (!best || width > best->width)
        best = Cut{axis, runStart + 0.5 * (width - 1.0), slope, width};
      runStart = -1.0;
    }
  }
  return best;
}

// The two quads either side of the cut, each clockwise from its top-left.
std::array<Quad, 2> Halves(const Quad& q, const Cut& c) {
  const Vec2 top = q[1] - q[0], left = q[3] - q[0];
  const double lenTop = Length(top), lenLeft = Length(left);
  const Vec2 u = top * (1.0 / lenTop), v = left * (1.0 / lenLeft);
  if (c.axis == 0) {
    const Vec2 l = q[0] + v * (c.offset - 0.5 * lenTop * c.slope);
    const Vec2 r = q[0] + u * lenTop + v * (c.offset + 0.5 * lenTop * c.slope);
    return {Quad{q[0], q[1], r, l}, Quad{l, r, q[2], q[3]}};
  }
  const Vec2 t = q[0] + u * (c.offset - 0.5 * lenLeft * c.slope);
  const Vec2 b = q[0] + v * lenLeft + u * (c.offset + 0.5 * lenLeft * c.slope);
  return {Quad{q[0], t, b, q[3]}, Quad{t, q[1], q[2], b}};
}

void Split(const GraySampler& g, double lid, const SplitPart& part, double minSide,
           const PrintSplitTuning& t, double tolerance, int depth, std::vector<SplitPart>& out) {
  std::optional<Cut> cut;
  if (depth < t.maxDepth) {
    for (int axis = 0; axis < 2; ++axis) {
      const auto c = BestCut(g, lid, part.quad, axis, minSide, t, tolerance);
      if (c && (!cut || c->width > cut->width)) cut = c;
    }
  }
  if (!cut) {
    out.push_back(part);
    return;
  }
  const double gap = part.gap > 0.0 ? std::min(part.gap, cut->width) : cut->width;
  for (const Quad& half : Halves(part.quad, *cut))
    Split(g, lid, SplitPart{half, gap}, minSide, t, tolerance, depth + 1, out);
}

}  // namespace

std::vector<SplitPart> SplitAtGaps(const PageImage& page, const LidEstimate& lid, const Quad& rect,
                                   double minSide, const PrintSplitTuning& tuning) {
  if (!CheckPageImage(page).empty() || !(lid.level > 0.0)) return {SplitPart{rect, 0.0}};
  const GraySampler g(page);
  // A page covered mostly by prints fits the lid's surface poorly: the bed
  // is read where the region ends.
  const double ring = BedLevelAround(page, rect);
  if (!(ring > 0.0)) return {SplitPart{rect, 0.0}};
  const double tolerance = std::max(tuning.lidTolerance, tuning.lidNoiseFactor * lid.noise);
  std::vector<SplitPart> parts;
  Split(g, ring, SplitPart{rect, 0.0}, std::max(minSide, tuning.minPartSide), tuning, tolerance, 0,
        parts);
  return parts;
}

}  // namespace PageAnalysis
