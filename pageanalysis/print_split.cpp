// Lid lines across a region at full resolution, and the cut along the best run.
#include "pageanalysis/print_split.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "pageanalysis/masked_print.h"
#include "pageanalysis/side_by_side.h"

namespace PageAnalysis {
namespace {

// Samples read along one line at most, whatever its length.
constexpr double kMaxSamples = 200.0;

struct Cut {
  int axis = 0;         // 0: a line along the top side (cuts rows), 1: along the left side
  double offset = 0.0;  // px from the first side, mid-run
  double slope = 0.0;   // across per px along
  double width = 0.0;   // px of the run of gap lines
};

// What one line of the frame shows: along `a` from `origin`, at `offset`
// along `b`, turned by `slope`.
struct LineRead {
  double lidShare = 0.0;   // samples within the tolerance of the lid
  double shade = 0.0;      // the median gray of the samples darker than the lid
  double evenShare = 0.0;  // samples that are lid or within the tolerance of the shade
  double level = 0.0;      // the mean gray of the samples within the tolerance of the lid
};

LineRead ReadLine(const GraySampler& g, double lid, Vec2 origin, Vec2 a, Vec2 b, double length,
                  double offset, double slope, double tolerance, double step) {
  // The points on the page first, then their values in one pass: each point
  // is a run of one for the sampler, which reads them two at a time.
  thread_local std::vector<double> xs, ys, values, dark;
  xs.clear();
  ys.clear();
  step = std::max(step, length / kMaxSamples);
  for (double s = 0.5 * step; s < length; s += step) {
    const Vec2 p = origin + a * s + b * (offset + (s - 0.5 * length) * slope);
    if (!g.Inside(p.x, p.y)) continue;
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const auto seen = static_cast<int>(xs.size());
  values.resize(xs.size());
  g.SampleAcross(xs.data(), ys.data(), seen, 0.0, 0.0, 1, values.data());
  dark.clear();
  int lidlike = 0;
  double lidSum = 0.0;
  for (const double v : values) {
    if (std::abs(v - lid) <= tolerance) {
      ++lidlike;
      lidSum += v;
    } else if (v < lid) {
      dark.push_back(v);
    }
  }
  if (seen == 0) return {};
  LineRead read;
  read.lidShare = static_cast<double>(lidlike) / seen;
  read.evenShare = read.lidShare;
  read.level = lidlike > 0 ? lidSum / lidlike : 0.0;
  if (dark.empty()) return read;
  const auto middle = dark.begin() + static_cast<std::ptrdiff_t>(dark.size() / 2);
  std::nth_element(dark.begin(), middle, dark.end());
  read.shade = *middle;
  const auto near = std::count_if(dark.begin(), dark.end(),
                                  [&](double v) { return std::abs(v - read.shade) <= tolerance; });
  read.evenShare = static_cast<double>(lidlike + near) / seen;
  return read;
}

double LidShare(const GraySampler& g, double lid, Vec2 origin, Vec2 a, Vec2 b, double length,
                double offset, double slope, double tolerance, double step) {
  return ReadLine(g, lid, origin, a, b, length, offset, slope, tolerance, step).lidShare;
}

// A line along a lid shadow band (where a neighbour casts one, lid beyond
// it): lid and one even shade darker than the lid by no more than a shadow
// takes.
bool ShadowLine(const LineRead& r, double lid, const PrintSplitTuning& t) {
  return r.evenShare >= t.gapShare && r.shade >= (1.0 - t.shadowDepth) * lid;
}

// The part of a run of lid lines [from, to) that is lid: a white border
// beside the gap is within the lid's tolerance too, but one even level a few
// grays off the lid's, so the run is trimmed at a step between two flat
// stretches of line levels, keeping the side nearer the lid's level, as long
// as such a step is found.
std::pair<size_t, size_t> LidPart(const std::vector<LineRead>& reads, size_t from, size_t to,
                                  double lid, const PrintSplitTuning& t) {
  const auto w = static_cast<size_t>(t.borderLines);
  const auto mean = [&](size_t a, size_t b) {
    double sum = 0.0;
    for (size_t k = a; k < b; ++k) sum += reads[k].level;
    return sum / static_cast<double>(b - a);
  };
  const auto flat = [&](size_t a, size_t b) {
    double lo = reads[a].level, hi = lo;
    for (size_t k = a; k < b; ++k) {
      if (reads[k].lidShare < t.gapShare) return false;
      lo = std::min(lo, reads[k].level), hi = std::max(hi, reads[k].level);
    }
    return hi - lo <= 0.5 * t.borderStep;
  };
  const auto soft = static_cast<size_t>(t.borderSoftLines);
  for (int trims = 0; trims < 2 && to - from >= 2 * w + soft; ++trims) {
    size_t at = 0;
    double best = t.borderStep;
    for (size_t k = from + w; k + soft + w <= to; ++k) {
      const double step = std::abs(mean(k + soft, k + soft + w) - mean(k - w, k));
      if (step > best && flat(k - w, k) && flat(k + soft, k + soft + w)) best = step, at = k;
    }
    if (at == 0) break;
    if (std::abs(mean(from, at) - lid) <= std::abs(mean(at + soft, to) - lid)) {
      to = at;
    } else {
      from = at + soft;
    }
  }
  // A border brighter than the lid with a shadow ramp beside it, not flat
  // lid, shows no step between two flat stretches: a flat stretch ending the
  // run at a level above the lid's is left out as it stands.
  const auto brightEnd = [&](bool low) -> size_t {
    // The run's last lines may still catch the picture's soft edge.
    size_t skip = 0;
    const auto line = [&](size_t n) { return reads[low ? from + n : to - 1 - n]; };
    while (skip < soft && skip < to - from && line(skip).lidShare < t.gapShare) ++skip;
    size_t n = skip;
    double sum = 0.0;
    for (; n < to - from; ++n) {
      if (line(n).lidShare < t.gapShare) break;
      if (n > skip &&
          std::abs(line(n).level - sum / static_cast<double>(n - skip)) > 0.5 * t.borderStep)
        break;
      sum += line(n).level;
    }
    const size_t lines = n - skip;
    const bool bright = lines >= w && sum / static_cast<double>(lines) > lid + t.borderStep;
    return bright && n + soft < to - from ? n : 0;
  };
  if (const size_t n = brightEnd(true); n > 0) from += n + soft;
  if (const size_t n = brightEnd(false); n > 0) to -= n + soft;
  return {from, to};
}

// The lines that may carry a cut across one axis of a quad: along `a` from
// `origin`, one per px along `b` from `first`, at least minSide from either
// side.
struct AxisLines {
  int axis = 0;
  Vec2 origin, a, b;
  double along = 0.0;
  int first = 0;
  size_t count = 0;
};

std::optional<AxisLines> LinesAcross(const Quad& q, int axis, double minSide) {
  const Vec2 top = q[1] - q[0], left = q[3] - q[0];
  const double lenTop = Length(top), lenLeft = Length(left);
  if (!(lenTop > 0.0 && lenLeft > 0.0)) return std::nullopt;
  AxisLines l;
  l.axis = axis;
  l.origin = q[0];
  l.a = axis == 0 ? top * (1.0 / lenTop) : left * (1.0 / lenLeft);
  l.b = axis == 0 ? left * (1.0 / lenLeft) : top * (1.0 / lenTop);
  l.along = axis == 0 ? lenTop : lenLeft;
  const double across = axis == 0 ? lenLeft : lenTop;
  if (across < 2.0 * minSide) return std::nullopt;
  l.first = static_cast<int>(std::ceil(minSide));
  const auto last = static_cast<int>(std::floor(across - minSide));
  if (last <= l.first) return std::nullopt;
  l.count = static_cast<size_t>(last - l.first + 1);
  return l;
}

// Every line of an axis read at one turn.
struct TurnReads {
  const AxisLines* lines = nullptr;
  double slope = 0.0;  // across per px along
  std::vector<LineRead> reads;
};

// The widest run of gap lines in one set of reads, with print on both sides
// and at least minSide beyond each, when wider than `best`. A run of shadow
// lines alone is a gap only while it is narrow (a wide even dark run is part
// of a picture) and the lines a little beyond both its ends cross a picture
// (in a plain, noisy area of one print, noise alone breaks the even lines
// into narrow runs).
void WidenCut(const TurnReads& turn, double lid, double minSide, const PrintSplitTuning& t,
              double shadowRun, double reach, std::optional<Cut>& best) {
  const std::vector<LineRead>& reads = turn.reads;
  const size_t lines = reads.size();
  const int first = turn.lines->first;
  const int beyond = std::max(1, static_cast<int>(std::lround(reach)));
  const auto lidLine = [&](size_t i) { return reads[i].lidShare >= t.gapShare; };
  const auto gapLine = [&](size_t i) { return lidLine(i) || ShadowLine(reads[i], lid, t); };
  const auto picture = [&](long i) {
    const size_t k = static_cast<size_t>(std::clamp<long>(i, 0, static_cast<long>(lines) - 1));
    return reads[k].evenShare < t.pictureShare;
  };
  for (size_t i = 0; i < lines;) {
    if (!gapLine(i)) {
      ++i;
      continue;
    }
    size_t end = i;
    bool hasLid = false;
    for (; end < lines && gapLine(end); ++end) hasLid = hasLid || lidLine(end);
    // Where the run holds lid beside a white border, the gap is the lid.
    const auto [from, to] = hasLid ? LidPart(reads, i, end, lid, t) : std::pair{i, end};
    const auto width = static_cast<double>(end - i);
    // A run reaching the end of the lines read may go on beyond them (a
    // white border at the region's side): a gap only when it is as wide as
    // a print, the bare bed beside an L-shaped group.
    const bool bounded = (i > 0 && end < lines) || width >= minSide;
    const bool shadowGap = width <= shadowRun && picture(static_cast<long>(i) - beyond) &&
                           picture(static_cast<long>(end) - 1 + beyond);
    if (bounded && (hasLid || shadowGap) && (!best || width > best->width))
      best = Cut{turn.lines->axis,
                 first + static_cast<double>(from) + 0.5 * static_cast<double>(to - from - 1),
                 turn.slope, width};
    i = end;
  }
}

// The widest cut across either axis of a quad at any of the turns tried; of
// cuts as wide, the first axis's and the first turn's. The lines are read
// side by side on the machine's cores; the cut is judged in that order
// afterwards, so it is the same however the reading was shared out.
std::optional<Cut> BestCut(const GraySampler& g, double lid, const Quad& q, double minSide,
                           const PrintSplitTuning& t, double tolerance, double shadowRun,
                           double reach) {
  std::array<std::optional<AxisLines>, 2> axes{LinesAcross(q, 0, minSide),
                                               LinesAcross(q, 1, minSide)};
  std::vector<TurnReads> turns;
  for (const auto& axis : axes) {
    if (!axis) continue;
    for (const double turn : {0.0, -0.5, 0.5, -1.0, 1.0})
      turns.push_back({&*axis, std::tan(turn * t.maxTurn * std::numbers::pi / 180.0), {}});
  }
  SideBySide(turns.size(), [&](size_t n) {
    TurnReads& turn = turns[n];
    const AxisLines& l = *turn.lines;
    turn.reads.resize(l.count);
    for (size_t i = 0; i < l.count; ++i)
      turn.reads[i] = ReadLine(g, lid, l.origin, l.a, l.b, l.along,
                               l.first + static_cast<double>(i), turn.slope, tolerance, t.step);
  });
  std::optional<Cut> best;
  for (const TurnReads& turn : turns) WidenCut(turn, lid, minSide, t, shadowRun, reach, best);
  return best;
}

// Share of lid samples over the whole quad, read line by line along its top.
double PartLidShare(const GraySampler& g, double lid, const Quad& q, double tolerance,
                    double step) {
  const Vec2 top = q[1] - q[0], left = q[3] - q[0];
  const double lenTop = Length(top), lenLeft = Length(left);
  if (!(lenTop > 0.0 && lenLeft > 0.0)) return 1.0;
  const Vec2 a = top * (1.0 / lenTop), b = left * (1.0 / lenLeft);
  const double lineStep = std::max(step, lenLeft / kMaxSamples);
  double sum = 0.0;
  int lines = 0;
  for (double offset = 0.5 * lineStep; offset < lenLeft; offset += lineStep, ++lines)
    sum += LidShare(g, lid, q[0], a, b, lenTop, offset, 0.0, tolerance, step);
  return lines > 0 ? sum / lines : 1.0;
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
           const PrintSplitTuning& t, double tolerance, double shadowRun, double reach, int depth,
           std::vector<SplitPart>& out) {
  std::optional<Cut> cut;
  if (depth < t.maxDepth) cut = BestCut(g, lid, part.quad, minSide, t, tolerance, shadowRun, reach);
  if (!cut) {
    if (depth == 0 || PartLidShare(g, lid, part.quad, tolerance, t.step) < t.emptyShare)
      out.push_back(part);
    return;
  }
  const double gap = part.gap > 0.0 ? std::min(part.gap, cut->width) : cut->width;
  for (const Quad& half : Halves(part.quad, *cut))
    Split(g, lid, SplitPart{half, gap}, minSide, t, tolerance, shadowRun, reach, depth + 1, out);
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
  const double longer = std::max(page.width, page.height);
  const double shadowRun = tuning.shadowRun * longer;
  const double reach = std::max(tuning.pictureReachPx, tuning.pictureReach * longer);
  Split(g, ring, SplitPart{rect, 0.0}, std::max(minSide, tuning.minPartSide), tuning, tolerance,
        shadowRun, reach, 0, parts);
  return parts;
}

}  // namespace PageAnalysis
