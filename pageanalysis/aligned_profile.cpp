// Slope search over group means, then the aligned mean and roughness.
//
// A side is measured a few times per page, each over some thirty lines of a
// few hundred values, so the loops here are where refinement spends its time.
// They run over whole rows with no test per value beyond the gaps, keep their
// buffers from call to call, and add in the same order as a loop over the
// lines or groups per index would: every sum comes out to the bit.
#include "pageanalysis/aligned_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pageanalysis/profile_series.h"

namespace PageAnalysis {
namespace {

// Buffers kept between calls on the same thread.
struct Scratch {
  std::vector<int> first;          // first line of each group, then one past the last
  std::vector<double> t;           // where along the side each group lies
  std::vector<double> means;       // groups x width
  std::vector<char> meansWhole;    // per group: a mean at every index
  std::vector<double> rough;       // groups x width
  std::vector<double> sums;        // width
  std::vector<double> counts;      // width; whole numbers, as doubles to go with the sums
  std::vector<double> row, above;  // width: a line lined up, and the line before it
  std::vector<double> shift;       // per group
  std::vector<double> order;       // groups x width, sorted per index
  std::vector<int> runEdges;       // width + 1: runs starting less runs ending at each index
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// The indices k in [lo, hi) of a row of `count` for which k + shift lies on
// a series of `size` values; outside them the shifted series is missing.
// k + shift grows with k, so they are one run.
struct Run {
  int lo = 0;
  int hi = 0;
};

Run ShiftedRun(int size, double shift, int count) {
  const double last = static_cast<double>(size) - 1.0;
  Run run;
  while (run.lo < count && !(run.lo + shift >= 0.0)) ++run.lo;  // a NaN shift leaves none
  run.hi = count;
  while (run.hi > run.lo && (run.hi - 1) + shift > last) --run.hi;
  return run;
}

// Linear interpolation of a NaN-marked series at an index on it; NaN next
// to a gap. An index on a value reads that value alone (the last has no
// right-hand neighbour).
template <typename T>
double ValueAt(const T* values, double index) {
  const auto i = static_cast<size_t>(index);
  const double f = index - static_cast<double>(i);
  const double a = static_cast<double>(values[i]);
  if (f == 0.0) return a;
  return a + (static_cast<double>(values[i + 1]) - a) * f;  // NaN propagates
}

// Whether k + shift truncates to k + c for every k in [lo, hi). When the
// shift's fraction keeps well clear of whole numbers the sum's rounding
// (under 2^-32 below 2^20) cannot carry it across one, and c is the floor.
bool TruncatesAlong(double shift, int lo, int hi, int c) {
  constexpr double kClear = 1e-9;
  const double fraction = shift - std::floor(shift);
  if (hi < (1 << 20) && fraction > kClear && fraction < 1.0 - kClear &&
      std::floor(shift) == static_cast<double>(c))
    return true;
  int apart = 0;
  for (int k = lo; k < hi; ++k) apart |= static_cast<int>(k + shift) - (k + c);
  return apart == 0;
}

// Where a row lined up by `shift` is read straight along: k + shift nearly
// always truncates to k + c along the whole run, and then a row without
// gaps is read for k in [run.lo, end) from values[k + c] and values[k + c + 1]
// with no test per value (k + c + 1 is on the row), the rest of the run one
// value at a time.
struct StraightRead {
  Run run;
  int c = 0;
  int end = 0;
  bool straight = false;
};

StraightRead StraightReadOf(int size, double shift, bool whole) {
  StraightRead read;
  read.run = ShiftedRun(size, shift, size);
  const Run& run = read.run;
  read.c = run.lo < run.hi ? static_cast<int>(run.lo + shift) - run.lo : 0;
  read.end = std::min(run.hi, size - 1 - read.c);
  read.straight = whole && read.end > run.lo && TruncatesAlong(shift, run.lo, read.end, read.c);
  return read;
}

#if defined(__SSE2__)
// Two neighbouring values as doubles.
inline __m128d LoadTwo(const double* p) {
  return _mm_loadu_pd(p);
}
inline __m128d LoadTwo(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
#endif

// The straight part of a read: for k in [run.lo, end), the value at k + shift
// with ValueAt's arithmetic (where it reads a value alone, f = 0, the
// neighbour's share (b - a) * 0 adds a zero that leaves it as it is), handed
// to sink.One(k, v), or two neighbours at a time, lane by lane the same
// arithmetic, to sink.Two(k, v).
template <typename T, typename Sink>
void ReadStraight(const T* values, const StraightRead& read, double shift, Sink sink) {
  const int c = read.c;
  int k = read.run.lo;
#if defined(__SSE2__)
  // k and k + c as doubles, counted up by whole numbers: exact.
  const __m128d shifts = _mm_set1_pd(shift), two = _mm_set1_pd(2.0);
  __m128d ks = _mm_setr_pd(k, k + 1), kcs = _mm_setr_pd(k + c, k + c + 1);
  for (; k + 1 < read.end; k += 2, ks = _mm_add_pd(ks, two), kcs = _mm_add_pd(kcs, two)) {
    const __m128d f = _mm_sub_pd(_mm_add_pd(ks, shifts), kcs);
    const __m128d a = LoadTwo(values + k + c);
    const __m128d b = LoadTwo(values + k + c + 1);
    sink.Two(k, _mm_add_pd(a, _mm_mul_pd(_mm_sub_pd(b, a), f)));
  }
#endif
  for (; k < read.end; ++k) {
    const double f = (k + shift) - static_cast<double>(k + c);
    const auto a = static_cast<double>(values[k + c]);
    const auto b = static_cast<double>(values[k + c + 1]);
    sink.One(k, a + (b - a) * f);
  }
}

// Sinks for ReadStraight: the value stored, or added to a sum.
struct StoreInto {
  double* out;
  void One(int k, double v) const { out[k] = v; }
#if defined(__SSE2__)
  void Two(int k, __m128d v) const {
    _mm_storeu_pd(out + k, v);
  }
#endif
};

struct AddTo {
  double* sums;
  void One(int k, double v) const { sums[k] += v; }
#if defined(__SSE2__)
  void Two(int k, __m128d v) const {
    _mm_storeu_pd(sums + k, _mm_add_pd(_mm_loadu_pd(sums + k), v));
  }
#endif
};

// A row lined up with the structures: out[k] is the row's value at
// k + shift, NaN off the row.
struct LinedUp {
  Run run;             // the indices on the row
  bool whole = false;  // every value on the run is present
};

// `whole` says the row has no gaps. Its values are gray levels (bilinear
// samples of bytes, means of them): never negative, never -0.
template <typename T>
LinedUp ShiftedRow(const T* values, int size, bool whole, double shift, double* out) {
  const StraightRead read = StraightReadOf(size, shift, whole);
  const Run run = read.run;
  LinedUp lined{run, false};
  std::fill(out, out + run.lo, kNaN);
  std::fill(out + std::max(run.lo, run.hi), out + size, kNaN);
  if (read.straight) {
    ReadStraight(values, read, shift, StoreInto{out});
    for (int k = read.end; k < run.hi; ++k) out[k] = ValueAt(values, k + shift);
    lined.whole = true;
    return lined;
  }
  for (int k = run.lo; k < run.hi; ++k) out[k] = ValueAt(values, k + shift);
  return lined;
}

// Profile values are gray levels, never negative, so a sum that starts at +0
// and takes +0 in place of a missing value keeps its bits: the same as
// leaving the value out.
inline void AddPresent(double v, double& sum, double& count) {
  const bool present = !std::isnan(v);
  sum += present ? v : 0.0;
  count += present ? 1.0 : 0.0;
}

// Adds a row to per-index sums and counts, leaving missing values out; on a
// run known to be whole without a test per value.
void AddRow(const double* row, int width, const LinedUp& lined, double* sums, double* counts) {
  if (lined.whole) {
    for (int k = lined.run.lo; k < lined.run.hi; ++k) {
      sums[k] += row[k];
      counts[k] += 1.0;
    }
    return;
  }
  for (int k = 0; k < width; ++k) AddPresent(row[k], sums[k], counts[k]);
}

// Groups of neighbouring lines, short enough that a small slope does not
// blur them: their means and where along the side they lie.
int GroupMeans(const ProfileStrip& strip, Scratch& s) {
  const int width = strip.width;
  const auto w = static_cast<size_t>(width);
  const int groups = std::clamp(strip.lines / 4, 1, 12);
  s.first.resize(static_cast<size_t>(groups) + 1);
  for (int g = 0; g <= groups; ++g) s.first[static_cast<size_t>(g)] = g * strip.lines / groups;
  s.t.assign(static_cast<size_t>(groups), 0.0);
  s.means.resize(static_cast<size_t>(groups) * w);
  s.meansWhole.resize(static_cast<size_t>(groups));
  for (int g = 0; g < groups; ++g) {
    const int first = s.first[static_cast<size_t>(g)];
    const int last = s.first[static_cast<size_t>(g) + 1];
    s.sums.assign(w, 0.0);
    s.counts.assign(w, 0.0);
    double* sums = s.sums.data();
    double* counts = s.counts.data();
    bool linesWhole = true;
    for (int line = first; line < last; ++line) {
      const float* row = strip.values.data() + static_cast<size_t>(line) * w;
      linesWhole = linesWhole && strip.LineWhole(line);
      if (strip.LineWhole(line)) {
        for (int k = 0; k < width; ++k) {
          sums[k] += static_cast<double>(row[k]);
          counts[k] += 1.0;
        }
      } else {
        for (int k = 0; k < width; ++k) AddPresent(static_cast<double>(row[k]), sums[k], counts[k]);
      }
    }
    s.t[static_cast<size_t>(g)] =
        0.5 * (strip.t[static_cast<size_t>(first)] + strip.t[static_cast<size_t>(last - 1)]);
    double* mean = s.means.data() + static_cast<size_t>(g) * w;
    if (linesWhole) {
      for (int k = 0; k < width; ++k) mean[k] = sums[k] / counts[k];
      s.meansWhole[static_cast<size_t>(g)] = 1;
      continue;
    }
    bool whole = true;
    for (int k = 0; k < width; ++k) {
      const double n = counts[k];
      const bool enough = 2 * n >= last - first && n > 0;
      mean[k] = enough ? sums[k] / n : kNaN;
      whole = whole && enough;
    }
    s.meansWhole[static_cast<size_t>(g)] = whole ? 1 : 0;
  }
  return groups;
}

void ShiftsFor(int groups, double slope, double tCentre, double sStep, Scratch& s) {
  s.shift.resize(static_cast<size_t>(groups));
  for (int g = 0; g < groups; ++g)
    s.shift[static_cast<size_t>(g)] = slope * (s.t[static_cast<size_t>(g)] - tCentre) / sStep;
}

// Score of a candidate alignment (the shifts in the scratch): the energy of
// the steps of the mean.
double StepEnergy(int groups, int width, Scratch& s) {
  const auto needed = std::max(1, (groups * 3 + 3) / 4);
  s.sums.assign(static_cast<size_t>(width), 0.0);
  s.counts.assign(static_cast<size_t>(width), 0.0);
  double* sums = s.sums.data();
  double* counts = s.counts.data();
  s.row.resize(static_cast<size_t>(width));
  double* row = s.row.data();
  std::vector<int>& runEdges = s.runEdges;
  runEdges.assign(static_cast<size_t>(width) + 1, 0);
  for (int g = 0; g < groups; ++g) {
    const double* mean = s.means.data() + static_cast<size_t>(g) * static_cast<size_t>(width);
    const bool whole = s.meansWhole[static_cast<size_t>(g)] != 0;
    const double shift = s.shift[static_cast<size_t>(g)];
    // A whole mean read straight along goes into the sums as it is lined up,
    // without the row in between: ShiftedRow's arithmetic, then AddRow's.
    // Its run is counted where it starts and ends.
    const StraightRead read = StraightReadOf(width, shift, whole);
    if (read.straight) {
      ReadStraight(mean, read, shift, AddTo{sums});
      for (int k = read.end; k < read.run.hi; ++k) sums[k] += ValueAt(mean, k + shift);
      ++runEdges[static_cast<size_t>(read.run.lo)];
      --runEdges[static_cast<size_t>(read.run.hi)];
      continue;
    }
    AddRow(row, width, ShiftedRow(mean, width, whole, shift, row), sums, counts);
  }
  // Counts are whole numbers: the runs' may join the rows' in any order.
  int covering = 0;
  for (int k = 0; k < width; ++k) {
    covering += runEdges[static_cast<size_t>(k)];
    counts[k] += covering;
  }
  // The mean, in place of the sums, where enough groups reach; a mean of
  // finite values is finite, so the count alone tells where it is missing.
  for (int k = 0; k < width; ++k) sums[k] /= counts[k];
  double energy = 0.0;
  for (int k = 1; k + 1 < width; ++k) {
    if (counts[k + 1] < needed || counts[k - 1] < needed) continue;
    const double d = sums[k + 1] - sums[k - 1];
    energy += d * d;
  }
  return energy;
}

// Slope search: structures at s = s0 + b (t - tCentre) appear in group g at
// index k + b (t_g - tCentre) / step.
double BestSlope(int groups, int width, double tCentre, double sStep, double maxSlope, Scratch& s) {
  if (groups < 3 || !(maxSlope > 0.0)) return 0.0;
  constexpr int kSteps = 3;
  std::array<double, 2 * kSteps + 1> scores{};
  for (int i = -kSteps; i <= kSteps; ++i) {
    ShiftsFor(groups, maxSlope * i / kSteps, tCentre, sStep, s);
    scores[static_cast<size_t>(i + kSteps)] = StepEnergy(groups, width, s);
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
void GroupRoughness(const ProfileStrip& strip, int groups, double slope, double tCentre,
                    Scratch& s) {
  const int width = strip.width;
  const auto w = static_cast<size_t>(width);
  s.rough.assign(static_cast<size_t>(groups) * w, kNaN);  // groups of one line: none
  s.row.resize(w);
  s.above.resize(w);
  auto lineUp = [&](int line, double* out) {
    const double lineShift = slope * (strip.t[static_cast<size_t>(line)] - tCentre) / strip.sStep;
    return ShiftedRow(strip.values.data() + static_cast<size_t>(line) * w, width,
                      strip.LineWhole(line), lineShift, out);
  };
  for (int g = 0; g < groups; ++g) {
    const int first = s.first[static_cast<size_t>(g)];
    const int last = s.first[static_cast<size_t>(g) + 1];
    if (last - first < 2) continue;
    s.sums.assign(w, 0.0);
    s.counts.assign(w, 0.0);
    double* sums = s.sums.data();
    double* counts = s.counts.data();
    LinedUp previous = lineUp(first, s.above.data());
    for (int line = first + 1; line < last; ++line) {
      const LinedUp lined = lineUp(line, s.row.data());
      const double* row = s.row.data();
      const double* above = s.above.data();
      if (lined.whole && previous.whole) {
        // Both present exactly where both runs overlap.
        const int lo = std::max(lined.run.lo, previous.run.lo);
        const int hi = std::min(lined.run.hi, previous.run.hi);
        for (int k = lo; k < hi; ++k) {
          sums[k] += std::abs(row[k] - above[k]);
          counts[k] += 1.0;
        }
      } else {
        // NaN on either side makes the difference NaN: left out.
        for (int k = 0; k < width; ++k) AddPresent(std::abs(row[k] - above[k]), sums[k], counts[k]);
      }
      std::swap(s.row, s.above);  // this line is the next one's neighbour
      previous = lined;
    }
    double* rough = s.rough.data() + static_cast<size_t>(g) * w;
    // For two values with independent noise sigma, E|difference| = 1.128 sigma.
    // Where no pair was measured, 0 / 0 leaves NaN.
    for (int k = 0; k < width; ++k) rough[k] = sums[k] / counts[k] / 1.128;
  }
}

// Sorts each index's values, one row per group, by exchanges between whole
// rows (odd-even transposition): the same work at every index, no branch
// on the values. NaN must have been replaced beforehand.
void SortColumns(double* rows, int count, int width) {
  const auto w = static_cast<size_t>(width);
  for (int round = 0; round < count; ++round) {
    for (int g = round % 2; g + 1 < count; g += 2) {
      double* a = rows + static_cast<size_t>(g) * w;
      double* b = a + w;
      for (int k = 0; k < width; ++k) {
        const double lo = std::min(a[k], b[k]);
        const double hi = std::max(a[k], b[k]);
        a[k] = lo;
        b[k] = hi;
      }
    }
  }
}

// The typical profile: medians over the groups, so that dust, hairs and
// specks on a few lines leave it alone. The middle order statistic, as
// nth_element gives it.
void MedianProfile(int groups, Scratch& s, AlignedProfile& out) {
  const int width = out.Size();
  const auto w = static_cast<size_t>(width);
  const auto cells = static_cast<size_t>(groups) * w;
  constexpr double kAbsent = std::numeric_limits<double>::infinity();
  // Each group's mean lined up, one row per group.
  s.order.resize(cells);
  for (int g = 0; g < groups; ++g)
    ShiftedRow(s.means.data() + static_cast<size_t>(g) * w, width,
               s.meansWhole[static_cast<size_t>(g)] != 0, s.shift[static_cast<size_t>(g)],
               s.order.data() + static_cast<size_t>(g) * w);
  // Every group or none: where some lines have run off the page the median
  // of the rest would step for no reason on the page.
  std::vector<double>& missed = s.counts;  // groups without a value at each index
  missed.assign(w, 0.0);
  for (int g = 0; g < groups; ++g) {
    double* row = s.order.data() + static_cast<size_t>(g) * w;
    for (int k = 0; k < width; ++k) {
      const bool gap = std::isnan(row[k]);
      row[k] = gap ? kAbsent : row[k];
      missed[static_cast<size_t>(k)] += gap ? 1.0 : 0.0;
    }
  }
  SortColumns(s.order.data(), groups, width);
  const double* middle = s.order.data() + static_cast<size_t>(groups / 2) * w;
  for (int k = 0; k < width; ++k)
    if (missed[static_cast<size_t>(k)] == 0.0) out.mean[static_cast<size_t>(k)] = middle[k];

  // Roughness over the groups that measured it, where the mean was taken:
  // missing ones sort last, the median is that of the rest.
  std::vector<double>& present = s.counts;
  std::fill(present.begin(), present.end(), 0.0);
  for (int g = 0; g < groups; ++g) {
    const double* rough = s.rough.data() + static_cast<size_t>(g) * w;
    double* row = s.order.data() + static_cast<size_t>(g) * w;
    for (int k = 0; k < width; ++k) {
      const bool here = !std::isnan(rough[k]);
      row[k] = here ? rough[k] : kAbsent;
      present[static_cast<size_t>(k)] += here ? 1.0 : 0.0;
    }
  }
  SortColumns(s.order.data(), groups, width);
  for (int k = 0; k < width; ++k) {
    const auto n = static_cast<int>(present[static_cast<size_t>(k)]);
    if (n > 0 && !std::isnan(out.mean[static_cast<size_t>(k)]))
      out.roughness[static_cast<size_t>(k)] =
          s.order[static_cast<size_t>(n / 2) * w + static_cast<size_t>(k)];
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

  Scratch& s = ThreadScratch();
  const int groups = GroupMeans(strip, s);
  out.slope = BestSlope(groups, width, out.tCentre, strip.sStep, maxSlope, s);
  GroupRoughness(strip, groups, out.slope, out.tCentre, s);
  ShiftsFor(groups, out.slope, out.tCentre, strip.sStep, s);
  MedianProfile(groups, s, out);
  out.noise = CalmestNoise(out.roughness);
  return out;
}

}  // namespace PageAnalysis
