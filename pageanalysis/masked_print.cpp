// The masked copy, the runs on it, and the answers moved back onto the page.
#include "pageanalysis/masked_print.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "pageanalysis/side_by_side.h"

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
      const Vec2 along = length > 0.0 ? (b - a) * (1.0 / length) : Vec2{0.0, 0.0};
      const Vec2 inward{-along.y, along.x};
      length_[static_cast<size_t>(k)] = length;
      along_[static_cast<size_t>(k)] = along;
      std::vector<double> raw;
      for (double s = 0.0; length > 0.0 && s <= length; s += 1.0) {
        const Vec2 p = a + along * s + inward * kInset;
        double v;
        if (!g.Sample(p.x, p.y, v)) v = bed;  // off the page
        raw.push_back(v);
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
    // The side nearest to p, the first of equals: usually plain from how far
    // p lies off each side's line (never more than from the side itself),
    // so that only that side's distance is taken.
    std::array<double, 4> along{}, off{};
    size_t closest = 0;
    for (size_t k = 0; k < 4; ++k) {
      const Vec2 from = p - keep_[k];
      along[k] = std::clamp(Dot(from, along_[k]), 0.0, length_[k]);
      off[k] = std::abs(Cross(along_[k], from));
      if (off[k] < off[closest]) closest = k;
    }
    double nearest = Distance(p, keep_[closest] + along_[closest] * along[closest]);
    size_t side = closest;
    // Rounding in either figure stays far below this margin, px.
    const double clear = nearest * (1.0 + 1e-9) + 1e-9;
    for (size_t k = 0; k < 4; ++k) {
      if (k == closest || off[k] > clear) continue;
      // Too close to call: every side in turn, the first nearest kept.
      nearest = 1e300;
      for (size_t j = 0; j < 4; ++j) {
        const double d = Distance(p, keep_[j] + along_[j] * along[j]);
        if (d < nearest) nearest = d, side = j;
      }
      break;
    }
    const std::vector<double>& levels = levels_[side];
    const double value =
        levels[std::min(levels.size() - 1, static_cast<size_t>(std::lround(along[side])))];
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
  std::array<double, 4> length_{};  // of each side
  std::array<Vec2, 4> along_{};     // unit direction of each side; zero when it has no length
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
  // Every byte is written below: no zeroing first.
  const FrameBytes copy =
      NewFrameBytes(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
  // Each row is copied and filled on its own: rows side by side.
  const auto copyRow = [&](int32_t y) {
    const uint8_t* from = page.pixels + static_cast<std::ptrdiff_t>(top + y) * page.rowBytes +
                          static_cast<std::ptrdiff_t>(left) * page.pixelBytes;
    uint8_t* to = copy.get() + static_cast<std::ptrdiff_t>(y) * rowBytes;
    std::copy_n(from, rowBytes, to);
    const auto point = [&](int32_t x) {
      return Vec2{static_cast<double>(left + x), static_cast<double>(top + y)};
    };
    const auto fillAt = [&](int32_t x) {
      const auto level = static_cast<uint8_t>(std::clamp(std::lround(fill.At(point(x))), 0L, 255L));
      std::fill_n(to + static_cast<std::ptrdiff_t>(x) * page.pixelBytes, page.channels, level);
    };
    // Each side's test moves one way only along a row, so the kept pixels
    // of a row are one run: filled up to it from both ends, copied within.
    int32_t first = 0;
    for (; first < width && !Keeps(keep, point(first)); ++first) fillAt(first);
    for (int32_t x = width - 1; x > first && !Keeps(keep, point(x)); --x) fillAt(x);
  };
  RowBandsSideBySide(height, [&](int32_t first, int32_t last) {
    for (int32_t y = first; y < last; ++y) copyRow(y);
  });
  const PageImage view{width, height, page.channels, page.pixelBytes, copy.get(), rowBytes};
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
