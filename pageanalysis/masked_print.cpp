// The masked copy, the runs on it, and the answers moved back onto the page.
#include "pageanalysis/masked_print.h"

#include <algorithm>
#include <array>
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

// What lies beyond the kept quad: each point starts from the page's gray just
// inside the quad's side nearest to it, smoothed along the side, and fades
// to the bed's level with its distance from the side. The copy so continues
// what the print has around it (lid, or a shadow ramp running into the gap)
// without a step where its neighbour was cut away, which would read as a
// paper edge, and still reaches the lid a little way out.
class ContinuedBed {
 public:
  ContinuedBed(const PageImage& page, const Quad& keep, double bed) : keep_(keep), bed_(bed) {
    // Read this far inside the side, px: a pixel that was kept.
    constexpr double kInset = 1.0;
    // Half the run along the side the median is taken over, px: wide enough
    // that a speck or a neighbour's corner on the side is outvoted.
    constexpr int kHalfRun = 6;
    const GraySampler g(page);
    for (int k = 0; k < 4; ++k) {
      const Vec2 a = keep[k], b = keep[(k + 1) % 4];
      const double length = Distance(a, b);
      std::vector<double> raw;
      if (length > 0.0) {
        const Vec2 along = (b - a) * (1.0 / length), inward{-along.y, along.x};
        for (double s = 0.0; s <= length; s += 1.0) {
          const Vec2 p = a + along * s + inward * kInset;
          double v = bed;
          if (!g.Sample(p.x, p.y, v)) v = bed;
          raw.push_back(v);
        }
      }
      std::vector<double>& smooth = levels_[static_cast<size_t>(k)];
      std::vector<double> run;
      for (size_t i = 0; i < raw.size(); ++i) {
        const size_t from = i > static_cast<size_t>(kHalfRun) ? i - kHalfRun : 0;
        const size_t to = std::min(raw.size(), i + kHalfRun + 1);
        run.assign(raw.begin() + static_cast<std::ptrdiff_t>(from),
                   raw.begin() + static_cast<std::ptrdiff_t>(to));
        const auto middle = run.begin() + static_cast<std::ptrdiff_t>(run.size() / 2);
        std::nth_element(run.begin(), middle, run.end());
        smooth.push_back(*middle);
      }
      if (smooth.empty()) smooth.push_back(bed);
    }
  }

  // The gray at p, a point outside the quad.
  double At(Vec2 p) const {
    double nearest = 1e300, value = 0.0;
    for (int k = 0; k < 4; ++k) {
      const Vec2 a = keep_[k], b = keep_[(k + 1) % 4];
      const double length = Distance(a, b);
      const Vec2 along = length > 0.0 ? (b - a) * (1.0 / length) : Vec2{0.0, 0.0};
      const double s = std::clamp(Dot(p - a, along), 0.0, length);
      const double d = Distance(p, a + along * s);
      if (d < nearest) {
        const std::vector<double>& levels = levels_[static_cast<size_t>(k)];
        const auto i = std::min(levels.size() - 1, static_cast<size_t>(std::lround(s)));
        nearest = d, value = levels[i];
      }
    }
    // A gray near the bed's (lid, or the tail of a soft shadow ramp) fades
    // gently: its slope stays below kFadeSlope gray levels per px, far below
    // any step taken for an edge, over at least kFadeMin px. A gray further
    // from it (a shadow band cut through, a neighbour's corner) ends within
    // kQuickFade px, as the band's own outer side would.
    constexpr double kGentle = 20.0, kFadeSlope = 0.5, kFadeMin = 6.0, kQuickFade = 1.5;
    const double away = std::abs(value - bed_);
    const double fade = away <= kGentle ? std::max(kFadeMin, away / kFadeSlope) : kQuickFade;
    return bed_ + (value - bed_) * std::exp(-nearest / fade);
  }

 private:
  Quad keep_;
  double bed_;
  std::array<std::vector<double>, 4> levels_;
};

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
  const double bed = BedLevelAround(page, keep);
  const ContinuedBed fill(page, keep, bed);
  const auto rowBytes = static_cast<std::ptrdiff_t>(width) * page.pixelBytes;
  std::vector<uint8_t> copy(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = page.pixels + static_cast<std::ptrdiff_t>(top + y) * page.rowBytes +
                          static_cast<std::ptrdiff_t>(left) * page.pixelBytes;
    uint8_t* to = copy.data() + static_cast<std::ptrdiff_t>(y) * rowBytes;
    std::copy_n(from, rowBytes, to);
    for (int32_t x = 0; x < width; ++x) {
      const Vec2 p{static_cast<double>(left + x), static_cast<double>(top + y)};
      if (Keeps(keep, p)) continue;
      const auto level = static_cast<uint8_t>(std::clamp(std::lround(fill.At(p)), 0L, 255L));
      std::fill_n(to + static_cast<std::ptrdiff_t>(x) * page.pixelBytes, page.channels, level);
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
  even.surface = {bed, 0.0, 0.0, 0.0, 0.0, 0.0};
  alone.refinement.lid = even;
  out.refined = options.refine ? RefineDetection(detector, view, start, alone).refined
                               : Unrefined(local, "refinement switched off");
  out.refined.outline = Moved(out.refined.outline, offset);
  out.refined.picture = Moved(out.refined.picture, offset);
  for (SideResult& side : out.refined.sides) side.line.point = side.line.point + offset;
  return out;
}

}  // namespace PageAnalysis
