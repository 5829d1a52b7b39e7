// Sampling of profiles across a side.
#include "pageanalysis/profile_strip.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PageAnalysis {

namespace {

// A strip whose lines run across the page's rows (the top and bottom sides),
// every line wholly inside: sampled index by index across the lines, so that
// the page is read row after row instead of one row per value. False, with
// nothing written, for any other strip.
bool SampleAcrossRows(const GraySampler& sampler, const SampleArea& area, const SideFrame& frame,
                      std::span<const double> t, double sFrom, double sStep, ProfileStrip& strip) {
  if (!(std::abs(frame.outward.y) > std::abs(frame.outward.x)) || strip.lines == 0) return false;
  const int width = strip.width;
  std::vector<double> x(static_cast<size_t>(strip.lines)), y(static_cast<size_t>(strip.lines));
  for (int line = 0; line < strip.lines; ++line) {
    const double along = t[static_cast<size_t>(line)];
    const Vec2 first = frame.At(along, sFrom);
    const Vec2 last = frame.At(along, sFrom + sStep * (width - 1));
    if (!RunInside(area, sampler, first, last)) return false;
    x[static_cast<size_t>(line)] = first.x;
    y[static_cast<size_t>(line)] = first.y;
  }
  const Vec2 step = frame.outward * sStep;
  sampler.SampleAcross(x.data(), y.data(), strip.lines, step.x, step.y, width, strip.values.data());
  std::fill(strip.whole.begin(), strip.whole.end(), 1);
  return true;
}

}  // namespace

ProfileStrip SampleStrip(const GraySampler& sampler, const SampleArea& area, const SideFrame& frame,
                         std::span<const double> t, double sFrom, double sStep, int width,
                         int smear) {
  ProfileStrip strip;
  strip.lines = static_cast<int>(t.size());
  strip.width = width;
  strip.sFrom = sFrom;
  strip.sStep = sStep;
  strip.t.assign(t.begin(), t.end());
  strip.values.assign(static_cast<size_t>(strip.lines) * static_cast<size_t>(width),
                      std::numeric_limits<float>::quiet_NaN());
  const int half = smear / 2;
  const float scale = 1.0f / static_cast<float>(2 * half + 1);
  strip.whole.assign(static_cast<size_t>(strip.lines), 0);
  std::vector<double> sum(static_cast<size_t>(width));
  std::vector<char> ok(static_cast<size_t>(width));
  if (half == 0 && SampleAcrossRows(sampler, area, frame, t, sFrom, sStep, strip)) return strip;
  for (int line = 0; line < strip.lines; ++line) {
    float* out = strip.values.data() + static_cast<size_t>(line) * static_cast<size_t>(width);
    if (half == 0) {
      // One line, wholly inside: its values as they are, with no sums to
      // keep (a sum of one value and a scale of one change nothing).
      const double along = t[static_cast<size_t>(line)];
      const Vec2 first = frame.At(along, sFrom);
      const Vec2 last = frame.At(along, sFrom + sStep * (width - 1));
      if (RunInside(area, sampler, first, last)) {
        const Vec2 step = frame.outward * sStep;
        sampler.SampleRun(first.x, first.y, step.x, step.y, 0, width, out);
        strip.whole[static_cast<size_t>(line)] = 1;
        continue;
      }
    }
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(ok.begin(), ok.end(), 1);
    for (int m = -half; m <= half; ++m) {
      const double along = t[static_cast<size_t>(line)] + m;
      const Vec2 first = frame.At(along, sFrom);
      const Vec2 last = frame.At(along, sFrom + sStep * (width - 1));
      const Vec2 step = frame.outward * sStep;
      const bool inside = RunInside(area, sampler, first, last);
      for (int k = 0; k < width; ++k) {
        const Vec2 p = first + step * k;
        double v = 0.0;
        if (inside) {
          v = sampler.SampleInside(p.x, p.y);
        } else if (!area.Contains(p) || !sampler.Sample(p.x, p.y, v)) {
          ok[static_cast<size_t>(k)] = 0;
        }
        sum[static_cast<size_t>(k)] += v;
      }
    }
    bool whole = true;
    for (int k = 0; k < width; ++k) {
      if (ok[static_cast<size_t>(k)])
        out[k] = static_cast<float>(sum[static_cast<size_t>(k)]) * scale;
      else
        whole = false;
    }
    strip.whole[static_cast<size_t>(line)] = whole ? 1 : 0;
  }
  return strip;
}

std::vector<double> SpreadPositions(double from, double to, int count) {
  std::vector<double> positions;
  if (count < 1 || !(to > from)) return positions;
  const double step = (to - from) / count;
  for (int i = 0; i < count; ++i) positions.push_back(from + step * (i + 0.5));
  return positions;
}

}  // namespace PageAnalysis
