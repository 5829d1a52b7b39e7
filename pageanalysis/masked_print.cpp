// The masked copy, the runs on it, and the answers moved back onto the page.
#include "pageanalysis/masked_print.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace PageAnalysis {
namespace {

bool Keeps(const Quad& q, Vec2 p) {
  for (int k = 0; k < 4; ++k)
    if (Cross(q[(k + 1) % 4] - q[k], p - q[k]) < 0.0) return false;
  return true;
}

Quad Moved(Quad q, Vec2 by) {
  for (Vec2& c : q) c = c + by;
  return q;
}

}  // namespace

double BedLevelAround(const PageImage& page, const Quad& q) {
  // On the quad's own sides: where it was cut, the gap's middle, which a
  // step further out would cross into the neighbour when the gap is narrow.
  constexpr double kOut = 0.0;
  // One sample per this many px along each side: a few hundred per print.
  constexpr double kSampleStep = 4.0;
  const GraySampler g(page);
  std::vector<double> values;
  for (int k = 0; k < 4; ++k) {
    const Vec2 a = q[k], b = q[(k + 1) % 4];
    const double length = Distance(a, b);
    if (!(length > 0.0)) continue;
    const Vec2 along = (b - a) * (1.0 / length), outward{along.y, -along.x};
    for (double s = 0.0; s < length; s += kSampleStep) {
      const Vec2 p = a + along * s + outward * kOut;
      double v = 0.0;
      if (g.Sample(p.x, p.y, v)) values.push_back(v);
    }
  }
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

MaskedAnswer DetectMasked(Detector& detector, const PageImage& page, const Quad& keep,
                          const FilterRect& rect, const LidEstimate& lid,
                          const PipelineOptions& options) {
  const int32_t top = rect[0], left = rect[1];
  const int32_t width = rect[3] - left, height = rect[2] - top;
  const auto bed =
      static_cast<uint8_t>(std::clamp(std::lround(BedLevelAround(page, keep)), 0L, 255L));
  const auto rowBytes = static_cast<std::ptrdiff_t>(width) * page.pixelBytes;
  std::vector<uint8_t> copy(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = page.pixels + static_cast<std::ptrdiff_t>(top + y) * page.rowBytes +
                          static_cast<std::ptrdiff_t>(left) * page.pixelBytes;
    uint8_t* to = copy.data() + static_cast<std::ptrdiff_t>(y) * rowBytes;
    std::copy_n(from, rowBytes, to);
    for (int32_t x = 0; x < width; ++x) {
      if (Keeps(keep, Vec2{static_cast<double>(left + x), static_cast<double>(top + y)})) continue;
      std::fill_n(to + static_cast<std::ptrdiff_t>(x) * page.pixelBytes, page.channels, bed);
    }
  }
  const PageImage view{width, height, page.channels, page.pixelBytes, copy.data(), rowBytes};
  const Vec2 offset{static_cast<double>(left), static_cast<double>(top)};
  MaskedAnswer out;
  const ModuleAnswer local = detector.Detect(view, std::nullopt);
  out.module = local;
  out.module.corners = Moved(local.corners, offset);
  ModuleAnswer start = local;
  if (!start.FoundPhoto()) {
    start.corners = Moved(keep, Vec2{-offset.x, -offset.y});
    start.angle = OutlineAngleDegrees(keep);
    start.confidence = 255;
  }
  PipelineOptions alone = options;
  alone.prepare = false;
  alone.refinement.area.reset();
  // A copy mostly covered by its print tells little about the lid: the bed
  // around the print, even, with the page's noise.
  LidEstimate even = lid;
  even.level = bed;
  even.spread = 0.0;
  even.surface = {static_cast<double>(bed), 0.0, 0.0, 0.0, 0.0, 0.0};
  alone.refinement.lid = even;
  out.refined = options.refine ? RefineDetection(detector, view, start, alone).refined
                               : Unrefined(local, "refinement switched off");
  out.refined.outline = Moved(out.refined.outline, offset);
  out.refined.picture = Moved(out.refined.picture, offset);
  for (SideResult& side : out.refined.sides) side.line.point = side.line.point + offset;
  return out;
}

}  // namespace PageAnalysis
