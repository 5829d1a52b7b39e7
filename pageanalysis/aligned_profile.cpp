// Slope search over group means, then the aligned mean and roughness.
#include "pageanalysis/aligned_profile.h"

#include <algorithm>
#include <cmath>

#include "pageanalysis/profile_series.h"

namespace PageAnalysis {
namespace {

// Linear interpolation of a NaN-marked series at k + shift for every k of
// `out`: NaN outside the series or next to a gap. A whole row at a time, since
// the profiles' inner loops go over rows.
template <typename T>
void ShiftedRow(const T* values, int size, double shift, double* out, int count) {
  const double last = static_cast<double>(size) - 1.0;
  for (int k = 0; k < count; ++k) {
    const double index = k + shift;
    if (!(index >= 0.0) || index > last) {
      out[k] = kNaN;
      continue;
    }
    const auto i = static_cast<size_t>(index);
    const double f = index - static_cast<double>(i);
    const double a = static_cast<double>(values[i]);
    out[k] = f == 0.0 ? a : a + (static_cast<double>(values[i + 1]) - a) * f;  // NaN propagates
  }
}

// Score of a candidate alignment: the energy of the steps of the mean.
// Groups are added in order at each index, so the sums are those of a loop
// over the groups per index.
double StepEnergy(const std::vector<std::vector<double>>& groups, const std::vector<double>& shift,
                  std::vector<double>& row, std::vector<double>& sums, std::vector<int>& counts) {
  const auto width = static_cast<int>(groups.front().size());
  const auto needed = static_cast<int>(std::max<size_t>(1, (groups.size() * 3 + 3) / 4));
  row.resize(static_cast<size_t>(width));
  sums.assign(static_cast<size_t>(width), 0.0);
  counts.assign(static_cast<size_t>(width), 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    ShiftedRow(groups[g].data(), width, shift[g], row.data(), width);
    for (int k = 0; k < width; ++k) {
      const double v = row[static_cast<size_t>(k)];
      if (std::isnan(v)) continue;
      sums[static_cast<size_t>(k)] += v;
      ++counts[static_cast<size_t>(k)];
    }
  }
  // The mean, in place of the sums.
  for (int k = 0; k < width; ++k) {
    const int n = counts[static_cast<size_t>(k)];
    double& mean = sums[static_cast<size_t>(k)];
    mean = n >= needed ? mean / static_cast<double>(n) : kNaN;
  }
  double energy = 0.0;
  for (int k = 1; k + 1 < width; ++k) {
    const double d = sums[static_cast<size_t>(k + 1)] - sums[static_cast<size_t>(k - 1)];
    if (!std::isnan(d)) energy += d * d;
  }
  return energy;
}

// The middle order statistic, as nth_element gives it; a handful of values
// (one per group), so an insertion sort.
double MedianOf(double* v, int n) {
  for (int i = 1; i < n; ++i) {
    const double x = v[i];
    int j = i;
    for (; j > 0 && x < v[j - 1]; --j) v[j] = v[j - 1];
    v[j] = x;
  }
  return v[n / 2];
}

// Groups of neighbouring lines, short enough that a small slope does not
// blur them: their means, where along the side they lie, their roughness.
struct LineGroups {
  std::vector<int> first;  // first line of each group, then one past the last
  std::vector<std::vector<double>> means;
  std::vector<double> t;
  std::vector<std::vector<double>> rough;

  int Count() const { return static_cast<int>(means.size()); }
};

LineGroups GroupMeans(const ProfileStrip& strip) {
  const int width = strip.width;
  const int groupCount = std::clamp(strip.lines / 4, 1, 12);
  LineGroups groups;
  groups.first.resize(static_cast<size_t>(groupCount) + 1);
  for (int g = 0; g <= groupCount; ++g)
    groups.first[static_cast<size_t>(g)] = g * strip.lines / groupCount;
  groups.means.resize(static_cast<size_t>(groupCount));
  groups.t.assign(static_cast<size_t>(groupCount), 0.0);
  std::vector<double> sums;
  std::vector<int> counts;
  for (int g = 0; g < groupCount; ++g) {
    const int first = groups.first[static_cast<size_t>(g)];
    const int last = groups.first[static_cast<size_t>(g) + 1];
    auto& mean = groups.means[static_cast<size_t>(g)];
    mean.assign(static_cast<size_t>(width), kNaN);
    // Line by line along the strip's rows; each column still sums its lines in order.
    sums.assign(static_cast<size_t>(width), 0.0);
    counts.assign(static_cast<size_t>(width), 0);
    for (int line = first; line < last; ++line) {
      for (int k = 0; k < width; ++k) {
        const double v = strip.At(line, k);
        if (std::isnan(v)) continue;
        sums[static_cast<size_t>(k)] += v;
        ++counts[static_cast<size_t>(k)];
      }
    }
    for (int k = 0; k < width; ++k) {
      const int n = counts[static_cast<size_t>(k)];
      if (2 * n >= last - first && n > 0)
        mean[static_cast<size_t>(k)] = sums[static_cast<size_t>(k)] / n;
    }
    groups.t[static_cast<size_t>(g)] =
        0.5 * (strip.t[static_cast<size_t>(first)] + strip.t[static_cast<size_t>(last - 1)]);
  }
  return groups;
}

std::vector<double> ShiftsFor(const LineGroups& groups, double slope, double tCentre,
                              double sStep) {
  std::vector<double> shift(static_cast<size_t>(groups.Count()), 0.0);
  for (int g = 0; g < groups.Count(); ++g)
    shift[static_cast<size_t>(g)] = slope * (groups.t[static_cast<size_t>(g)] - tCentre) / sStep;
  return shift;
}

// Slope search: structures at s = s0 + b (t - tCentre) appear in group g at
// index k + b (t_g - tCentre) / step.
double BestSlope(const LineGroups& groups, double tCentre, double sStep, double maxSlope) {
  if (groups.Count() < 3 || !(maxSlope > 0.0)) return 0.0;
  constexpr int kSteps = 3;
  std::vector<double> scores, row, sums;
  std::vector<int> counts;
  for (int i = -kSteps; i <= kSteps; ++i) {
    const double b = maxSlope * i / kSteps;
    scores.push_back(
        StepEnergy(groups.means, ShiftsFor(groups, b, tCentre, sStep), row, sums, counts));
  }
  const auto best =
      static_cast<int>(std::max_element(scores.begin(), scores.end()) - scores.begin());
  double refine = 0.0;
  if (best > 0 && best + 1 < static_cast<int>(scores.size())) {
    const double a = scores[static_cast<size_t>(best - 1)];
    const double c = scores[static_cast<size_t>(best)];
    const double e = scores[static_cast<size_t>(best + 1)];
    const double denom = a - 2.0 * c + e;
    if (denom < 0.0) refine = std::clamp(0.5 * (a - e) / denom, -0.5, 0.5);
  }
  return maxSlope * (best - kSteps + refine) / kSteps;
}

// Roughness of each group: the mean |difference| between its neighbouring
// lines, each line lined up with the structures.
void GroupRoughness(const ProfileStrip& strip, double slope, double tCentre, LineGroups& groups) {
  const int width = strip.width;
  groups.rough.resize(static_cast<size_t>(groups.Count()));
  std::vector<double> sums, previous, row(static_cast<size_t>(width));
  std::vector<int> counts;
  for (int g = 0; g < groups.Count(); ++g) {
    const int first = groups.first[static_cast<size_t>(g)];
    const int last = groups.first[static_cast<size_t>(g) + 1];
    auto& rough = groups.rough[static_cast<size_t>(g)];
    rough.assign(static_cast<size_t>(width), kNaN);
    if (last - first < 2) continue;
    sums.assign(static_cast<size_t>(width), 0.0);
    counts.assign(static_cast<size_t>(width), 0);
    previous.assign(static_cast<size_t>(width), kNaN);
    for (int line = first; line < last; ++line) {
      const double lineShift = slope * (strip.t[static_cast<size_t>(line)] - tCentre) / strip.sStep;
      ShiftedRow(strip.values.data() + static_cast<size_t>(line) * static_cast<size_t>(width),
                 width, lineShift, row.data(), width);
      for (int k = 0; k < width; ++k) {
        const double v = row[static_cast<size_t>(k)];
        const double before = previous[static_cast<size_t>(k)];
        if (!std::isnan(v) && !std::isnan(before)) {
          sums[static_cast<size_t>(k)] += std::abs(v - before);
          ++counts[static_cast<size_t>(k)];
        }
      }
      std::swap(previous, row);  // this line is the next one's neighbour
    }
    for (int k = 0; k < width; ++k) {
      const int n = counts[static_cast<size_t>(k)];
      // For two values with independent noise sigma, E|difference| = 1.128 sigma.
      if (n > 0) rough[static_cast<size_t>(k)] = sums[static_cast<size_t>(k)] / n / 1.128;
    }
  }
}

// The typical profile: medians over the groups, so that dust, hairs and
// specks on a few lines leave it alone.
void MedianProfile(const LineGroups& groups, const std::vector<double>& shift,
                   AlignedProfile& out) {
  const int width = out.Size();
  const int count = groups.Count();
  // Each group's mean lined up, one row per group.
  std::vector<double> rows(static_cast<size_t>(count) * static_cast<size_t>(width));
  for (int g = 0; g < count; ++g)
    ShiftedRow(groups.means[static_cast<size_t>(g)].data(), width, shift[static_cast<size_t>(g)],
               rows.data() + static_cast<size_t>(g) * static_cast<size_t>(width), width);
  std::vector<double> values(static_cast<size_t>(count)), roughs(static_cast<size_t>(count));
  for (int k = 0; k < width; ++k) {
    int nv = 0, nr = 0;
    for (int g = 0; g < count; ++g) {
      const double v =
          rows[static_cast<size_t>(g) * static_cast<size_t>(width) + static_cast<size_t>(k)];
      if (!std::isnan(v)) values[static_cast<size_t>(nv++)] = v;
      const double r = groups.rough[static_cast<size_t>(g)][static_cast<size_t>(k)];
      if (!std::isnan(r)) roughs[static_cast<size_t>(nr++)] = r;
    }
    // Every group or none: where some lines have run off the page the median
    // of the rest would step for no reason on the page.
    if (nv < count) continue;
    out.mean[static_cast<size_t>(k)] = MedianOf(values.data(), nv);
    if (nr > 0) out.roughness[static_cast<size_t>(k)] = MedianOf(roughs.data(), nr);
  }
}

// Noise: the calmest stretch of roughness.
double CalmestNoise(const std::vector<double>& roughness) {
  const auto width = static_cast<int>(roughness.size());
  double calmest = std::numeric_limits<double>::infinity();
  for (int k = 2; k + 2 < width; ++k) {
    double s = 0.0;
    int n = 0;
    for (int m = -2; m <= 2; ++m) {
      const double r = roughness[static_cast<size_t>(k + m)];
      if (!std::isnan(r)) {
        s += r;
        ++n;
      }
    }
    if (n == 5) calmest = std::min(calmest, s / n);
  }
  // Flat stretches of a compressed page show no noise at all; the gray
  // values' own rounding and the encoder's ringing still scatter them.
  constexpr double kNoiseFloor = 0.7;
  return std::isfinite(calmest) ? std::max(calmest, kNoiseFloor) : 0.0;
}

}  // namespace

AlignedProfile AlignProfiles(const ProfileStrip& strip, double maxSlope) {
  AlignedProfile out;
  out.sFrom = strip.sFrom;
  out.sStep = strip.sStep;
  out.lines = strip.lines;
  const int width = strip.width;
  out.mean.assign(static_cast<size_t>(width), kNaN);
  out.roughness.assign(static_cast<size_t>(width), kNaN);
  if (strip.lines < 2 || width < 3) return out;
  out.tCentre = 0.5 * (strip.t.front() + strip.t.back());
  for (int line = 0; line < strip.lines && !out.areaEnds; ++line)
    out.areaEnds = std::isnan(strip.At(line, width - 1));

  LineGroups groups = GroupMeans(strip);
  out.slope = BestSlope(groups, out.tCentre, strip.sStep, maxSlope);
  GroupRoughness(strip, out.slope, out.tCentre, groups);
  MedianProfile(groups, ShiftsFor(groups, out.slope, out.tCentre, strip.sStep), out);
  out.noise = CalmestNoise(out.roughness);
  return out;
}

}  // namespace PageAnalysis
