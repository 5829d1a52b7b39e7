// Half-pixel profiles, steepest point of the expected polarity, parabola.
#include "pageanalysis/edge_locate.h"

#include <algorithm>
#include <cmath>

namespace PageAnalysis {

std::vector<FitSample> LocateEdges(const GraySampler& sampler, const SampleArea& area,
                                   const SideFrame& frame, const std::vector<double>& t,
                                   const LocateRequest& request) {
  constexpr double kStep = 0.5;
  // Px read past the window each way: the slope at the window's ends and the
  // parabola about its steepest point need their neighbours.
  constexpr double kPastWindow = 2.0;
  const int reach = static_cast<int>(std::ceil((request.window + kPastWindow) / kStep));
  const int count = 2 * reach + 1;
  const int half = request.smear / 2;
  const double scale = 1.0 / (2 * half + 1);
  // The steepest point is looked for at the indices in the window; the
  // parabola needs the slope either side of it, each slope the values either
  // side of its own index. Only those values are read (a line still has to
  // lie inside over its whole reach).
  int firstBest = count, lastBest = -1;
  for (int i = 1; i + 1 < count; ++i) {
    if (std::abs(i - reach) * kStep > request.window) continue;
    firstBest = std::min(firstBest, i);
    lastBest = i;
  }
  if (lastBest < 0) return {};
  const int firstSlope = std::max(firstBest - 1, 1);
  const int lastSlope = std::min(lastBest + 1, count - 2);
  const int firstValue = firstSlope - 1;
  const int read = lastSlope + 2 - firstValue;
  // values[i] stands for index firstValue + i.
  std::vector<double> values(static_cast<size_t>(read));
  std::vector<double> run(static_cast<size_t>(read));  // one smeared line's samples
  std::vector<FitSample> found;
  found.reserve(t.size());

  for (const double at : t) {
    const double expected = request.offset + request.slope * (at - request.tCentre);
    bool ok = true;
    if (half > 0) std::fill(values.begin(), values.end(), 0.0);
    for (int m = -half; m <= half && ok; ++m) {
      const Vec2 first = frame.At(at + m, expected - reach * kStep);
      const Vec2 last = frame.At(at + m, expected + reach * kStep);
      ok = RunInside(area, sampler, first, last);
      if (!ok) break;
      const Vec2 step = frame.outward * kStep;
      // One line is its values as they are: from zero, one value times one.
      double* into = half == 0 ? values.data() : run.data();
      sampler.SampleRun(first.x, first.y, step.x, step.y, firstValue, read, into);
      if (half > 0)
        for (int i = 0; i < read; ++i)
          values[static_cast<size_t>(i)] += run[static_cast<size_t>(i)] * scale;
    }
    if (!ok) continue;
    // Slope over one pixel, signed so that the expected step is positive.
    const auto slopeAt = [&](int i) {
      return request.polarity * (values[static_cast<size_t>(i + 1 - firstValue)] -
                                 values[static_cast<size_t>(i - 1 - firstValue)]);
    };
    int best = -1;
    double bestValue = request.minGradient;
    for (int i = firstBest; i <= lastBest; ++i) {
      const double slope = slopeAt(i);
      if (slope > bestValue) {
        bestValue = slope;
        best = i;
      }
    }
    if (best < 2 || best > count - 3) continue;
    const double a = slopeAt(best - 1);
    const double b = bestValue;
    const double c = slopeAt(best + 1);
    double shift = 0.0;
    const double denom = a - 2.0 * b + c;
    if (denom < 0.0) shift = 0.5 * (a - c) / denom;
    if (std::abs(shift) > 0.5) continue;
    found.push_back({at, expected + (best - reach + shift) * kStep, bestValue});
  }
  return found;
}

}  // namespace PageAnalysis
