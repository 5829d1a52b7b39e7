// Median-of-slopes start and Tukey-biweight re-weighting.
#include "pageanalysis/line_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace PageAnalysis {
namespace {

// Reorders `values` in place and needs at least one value; for an even count it averages the two
// middle values, e.g. {1, 3, 5, 7} gives 0.5 * (5 + 3) = 4.
double Median(std::vector<double>& values) {
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
  double m = values[mid];
  if (values.size() % 2 == 0) {
    // After nth_element every value before mid is no larger than values[mid], so the largest of
    // them is the lower middle value.
    const double below =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    m = 0.5 * (m + below);
  }
  return m;
}

// Start: median slope over far-apart pairs, then the median offset.
bool StartingLine(std::span<const FitSample> samples, double& slope, double& offset) {
  const size_t n = samples.size();
  std::vector<double> scratch;
  scratch.reserve(n);
  const size_t half = n / 2;
  // Pairs each sample with the one half the list later, e.g. n = 7 gives half = 3 and pairs (0,3)
  // through (3,6); with sorted t each pair spans about half the side.
  for (size_t i = 0; i + half < n; ++i) {
    const FitSample& a = samples[i];
    const FitSample& b = samples[i + half];
    const double dt = b.t - a.t;
    // Pairs at the same t would divide by almost zero, so they give no slope.
    if (std::abs(dt) > 1e-9) scratch.push_back((b.s - a.s) / dt);
  }
  if (scratch.empty()) return false;
  slope = Median(scratch);
  scratch.clear();
  // With the slope fixed, each sample implies an offset, and their median resists outliers.
  for (const FitSample& p : samples) scratch.push_back(p.s - slope * p.t);
  offset = Median(scratch);
  return true;
}

// Inliers and their spread about the final line.
void Finish(std::span<const FitSample> samples, const RobustFitOptions& options, double offset,
            double slope, double scale, LineFitResult& result) {
  const double cutoff = options.tukeyConstant * scale;
  double sw = 0.0, sr = 0.0;
  int inliers = 0;
  for (const FitSample& p : samples) {
    const double r = p.s - (offset + slope * p.t);
    // Uses the same cutoff as the last re-weighting, so samples that got zero biweight there are
    // not counted as inliers here.
    if (std::abs(r) >= cutoff) continue;
    ++inliers;
    sw += p.weight;
    sr += p.weight * r * r;
  }
  // Leaves result.ok false when too few inliers remain.
  if (inliers < options.minInliers || !(sw > 0.0)) return;
  result.ok = true;
  result.offset = offset;
  result.slope = slope;
  result.scale = scale;
  result.inliers = inliers;
  result.rms = std::sqrt(sr / sw);
}

}  // namespace

LineFitResult FitLineRobust(std::span<const FitSample> samples, const RobustFitOptions& options) {
  LineFitResult result;
  const size_t n = samples.size();
  if (n < static_cast<size_t>(std::max(options.minInliers, 2))) return result;

  double slope = 0.0, offset = 0.0;
  if (!StartingLine(samples, slope, offset)) return result;
  std::vector<double> scratch;
  scratch.reserve(n);

  std::vector<double> residual(n);
  // With zero iterations, Finish judges the starting line by minScale.
  double scale = options.minScale;
  for (int iteration = 0; iteration < options.iterations; ++iteration) {
    scratch.clear();
    for (size_t i = 0; i < n; ++i) {
      residual[i] = samples[i].s - (offset + slope * samples[i].t);
      scratch.push_back(std::abs(residual[i]));
    }
    // 1.4826 times the median absolute residual estimates a Gaussian spread, e.g. 0.5 gives 0.74
    // and a cutoff of about 3.47 px; the floor keeps the cutoff nonzero for the division below.
    scale = std::max(1.4826 * Median(scratch), options.minScale);
    const double cutoff = options.tukeyConstant * scale;

    // Weighted least squares about the weighted mean of t.
    double sw = 0.0, st = 0.0, ss = 0.0;
    std::vector<double> w(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
      const double u = residual[i] / cutoff;
      if (std::abs(u) >= 1.0) continue;
      // A residual at half the cutoff gets (1 - 0.25)^2 = 0.5625 of its weight.
      const double biweight = (1.0 - u * u) * (1.0 - u * u);
      w[i] = biweight * samples[i].weight;
      sw += w[i];
      st += w[i] * samples[i].t;
      ss += w[i] * samples[i].s;
    }
    if (!(sw > 0.0)) return result;
    const double tm = st / sw;
    const double sm = ss / sw;
    double stt = 0.0, sts = 0.0;
    for (size_t i = 0; i < n; ++i) {
      if (w[i] == 0.0) continue;
      const double dt = samples[i].t - tm;
      stt += w[i] * dt * dt;
      sts += w[i] * dt * (samples[i].s - sm);
    }
    if (!(stt > 0.0)) return result;
    const double newSlope = sts / stt;
    const double newOffset = sm - newSlope * tm;
    // Scaling the slope change by |tm| + 1 measures how far the line moves near the samples, not
    // only at t = 0.
    const bool settled = std::abs(newSlope - slope) * (std::abs(tm) + 1.0) < 1e-4 &&
                         std::abs(newOffset - offset) < 1e-4;
    slope = newSlope;
    offset = newOffset;
    if (settled) break;
  }

  Finish(samples, options, offset, slope, scale, result);
  return result;
}

}  // namespace PageAnalysis
