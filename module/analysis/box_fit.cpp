// StraightenPoints, FitBox with its window sums, GrowQuad and RotatePoint.
// The occupancy arrays hold whole numbers only, so their window sums slide.
#include "module/analysis/box_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "module/analysis/allocation.h"
#include "module/analysis/numeric.h"

namespace Project {
namespace {

// This is the smallest margin added below and above an axis's coordinate range; the margin is also
// the window of the first smoothing pass.
constexpr int16_t kMinMargin = 10;

// The working arrays of one axis, released when the fit returns.
struct AxisCells {
  int32_t cells = 0;
  std::unique_ptr<int32_t[]> counts;
  std::unique_ptr<double[]> occupancy;
  std::unique_ptr<double[]> copy;
  std::unique_ptr<double[]> scratch;

  // All four arrays are requested even when an earlier one fails, and any that succeeded are
  // released with the AxisCells; a count outside 1 ... INT32_MAX fails before any request.
  bool Allocate(int64_t n) {
    if (n < 1 || n > INT32_MAX) return false;
    cells = static_cast<int32_t>(n);
    const auto size = static_cast<std::size_t>(n);
    counts = AllocateZeroed<int32_t>(size);
    occupancy = AllocateZeroed<double>(size);
    copy = AllocateZeroed<double>(size);
    scratch = AllocateZeroed<double>(size);
    return counts && occupancy && copy && scratch;
  }
};

// The near and far side of one axis, as positions.
struct Sides {
  double low = 0.0;
  double high = 0.0;
};

// WindowSum for arrays of whole numbers: each window's sum follows from the
// one before by one entry in and one out, exact because every partial sum
// is a whole number far below 2^53.
void WholeWindowSum(double* values, double* scratch, int32_t length, int32_t window) {
  // This splits the window the same way WindowSum does: a window of 4 gives half 2 and tail 1, so
  // entry i becomes the sum of entries i - 2 ... i + 1.
  const int32_t half = window / 2;
  const int32_t tail = window - half - 1;
  const int32_t begin = std::max(half, 0);
  const int32_t end = std::min(length - tail, length);
  if (begin >= end) return;
  // A window of 0 gives begin 0 and end length, so the whole array is cleared.
  if (window <= 0) {
    std::fill(values + begin, values + end, 0.0);
    return;
  }
  std::copy_n(values, length, scratch);
  double sum = 0.0;
  // The first window runs from entry 0 to begin + tail, because begin equals half.
  for (int32_t j = begin - half; j <= begin + tail; ++j) sum += scratch[j];
  values[begin] = sum;
  for (int32_t i = begin + 1; i < end; ++i) {
    // Each step adds the entry entering at i + tail and drops the one leaving at i - half - 1,
    // both read from the unchanged scratch copy.
    sum += scratch[i + tail] - scratch[i - half - 1];
    values[i] = sum;
  }
}

// This reads values[0] unconditionally, so length must be at least 1; FitAxis gets that from
// Allocate.
double LargestEntry(const double* values, int32_t length) {
  double largest = values[0];
  for (int32_t k = 1; k < length; ++k) largest = std::max(largest, values[k]);
  return largest;
}

// Finds the two sides of one axis from the coordinates of the points.
bool FitAxis(const DoubleList& list, int32_t n, const AnalysisParams& params, Sides& sides) {
  double lowest = list.data[0];
  double highest = list.data[0];
  for (int32_t k = 1; k < n; ++k) {
    lowest = std::min(lowest, list.data[k]);
    highest = std::max(highest, list.data[k]);
  }
  // The margin is a quarter of the range, at least 10; for points spanning 100 ... 300 the margin
  // is 50, the origin 50 and the cell count trunc(350) - trunc(50) + 1 = 301.
  auto margin = static_cast<int16_t>(TruncToInt32((highest - lowest) * 0.25));
  if (margin < kMinMargin) margin = kMinMargin;
  const double origin = lowest - margin;
  const int64_t cells = static_cast<int64_t>(TruncToInt32(margin + highest)) -
                        static_cast<int64_t>(TruncToInt32(origin)) + 1;
  AxisCells axis;
  if (!axis.Allocate(cells)) return false;

  // Every entry of the list is binned, even past n; points falling outside the cell range are
  // skipped.
  for (int32_t k = 0; k < list.count; ++k) {
    const int32_t cell = TruncToInt32(list.data[k] - origin);
    if (cell >= 0 && cell < axis.cells) ++axis.counts[cell];
  }
  // Occupancy marks cells holding any point with 1.0, so its window sums stay whole numbers and
  // WholeWindowSum can slide them exactly.
  for (int32_t k = 0; k < axis.cells; ++k) axis.occupancy[k] = axis.counts[k] != 0 ? 1.0 : 0.0;

  // The smoothing window: half the peak of the occupancy summed over the
  // margin, at most the margin itself.
  std::copy_n(axis.occupancy.get(), axis.cells, axis.copy.get());
  WholeWindowSum(axis.copy.get(), axis.scratch.get(), axis.cells, margin);
  auto window = static_cast<int16_t>(
      static_cast<int16_t>(TruncToInt32(LargestEntry(axis.copy.get(), axis.cells))) / 2);
  if (window > margin) window = margin;
  // The second pass smooths the occupancy in place with that window before OccupancyEdges looks
  // for its half-peak crossings.
  WholeWindowSum(axis.occupancy.get(), axis.scratch.get(), axis.cells, window);
  Sides occupied;
  OccupancyEdges(axis.occupancy.get(), axis.cells, origin, occupied.low, occupied.high);

  // The count edges: cells holding at least minCount points.
  int32_t first = -1;
  int32_t last = -1;
  for (int32_t k = 0; k < axis.cells; ++k) {
    if (axis.counts[k] >= params.minCount) {
      if (first < 0) first = k;
      last = k;
    }
  }
  // No cell reaches minCount, so only the occupancy edges are available.
  if (first < 0) {
    sides = occupied;
  } else if (last - first >= params.minSeparation) {
    sides = {first + origin, last + origin};
  } else {
    // Otherwise the first count edge replaces whichever occupancy edge lies nearer to it (the high
    // edge on a tie), and the other occupancy edge is kept.
    const double edge = first + origin;
    if (std::abs(occupied.high - edge) <= std::abs(occupied.low - edge)) {
      sides = {occupied.low, edge};
    } else {
      sides = {edge, occupied.high};
    }
  }
  return true;
}

}  // namespace

void RotatePoint(PointD& point, double theta, const PointD& centre) {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double dx = point.x - centre.x;
  const double dy = point.y - centre.y;
  point.x = (dx * c + centre.x) + dy * s;
  point.y = (dy * c + centre.y) - dx * s;
}

void StraightenPoints(DoubleList& xs, DoubleList& ys, double angleDegrees, const PointD& centre) {
  // A positive angle turns the points the other way by that many degrees, using the same formula
  // as RotatePoint.
  const double theta = angleDegrees * -kRadiansPerDegree;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // Only the index pairs present in both lists are turned.
  const int32_t n = std::min(xs.count, ys.count);
  for (int32_t k = 0; k < n; ++k) {
    const double dx = xs.data[k] - centre.x;
    const double dy = ys.data[k] - centre.y;
    xs.data[k] = (dx * c + centre.x) + dy * s;
    ys.data[k] = (dy * c + centre.y) - dx * s;
  }
}

void WindowSum(double* values, double* scratch, int32_t length, int32_t window) {
  const int32_t half = window / 2;
  const int32_t tail = window - half - 1;
  std::copy_n(values, length, scratch);
  for (int32_t i = std::max(half, 0); i < length - tail && i < length; ++i) {
    double sum = 0.0;
    // This reads from scratch, so every sum uses the old values rather than entries already
    // overwritten earlier in this pass.
    for (int32_t j = i - half; j <= i + tail; ++j) sum += scratch[j];
    values[i] = sum;
  }
}

void OccupancyEdges(const double* occupancy, int32_t cells, double origin, double& nearEdge,
                    double& farEdge) {
  // A cell counts as a crossing when its smoothed value lies within 1.0 of half the largest value.
  const double half = LargestEntry(occupancy, cells) * 0.5;
  const auto crosses = [&](int32_t k) { return std::abs(occupancy[k] - half) <= 1.0; };
  int32_t first = 0;
  for (int32_t k = 0; k < cells; ++k) {
    if (crosses(k)) {
      first = k;
      break;
    }
  }
  int32_t last = -1;
  for (int32_t k = cells - 1; k >= 0; --k) {
    if (crosses(k)) {
      last = k;
      break;
    }
  }
  // A last index below 1 covers both no crossing at all (-1) and a crossing only at cell 0; either
  // way the far edge falls back to the last cell.
  if (last < 1) last = cells - 1;
  nearEdge = static_cast<double>(first) + origin;
  farEdge = static_cast<double>(last) + origin;
}

bool FitBox(const DoubleList& xs, const DoubleList& ys, BoxCorners& corners,
            const AnalysisParams& params) {
  const int32_t n = std::min(xs.count, ys.count);
  // n is the shorter count; FitAxis takes the minimum and maximum over the first n entries only.
  if (n <= 0) return false;
  Sides columns;
  Sides rows;
  if (!FitAxis(xs, n, params, columns) || !FitAxis(ys, n, params, rows)) return false;
  // The corners run low-low, high-low, high-high, low-high in (x, y), the order RoundCorners and
  // SnapCorners expect.
  corners[0] = {columns.low, rows.low};
  corners[1] = {columns.high, rows.low};
  corners[2] = {columns.high, rows.high};
  corners[3] = {columns.low, rows.high};
  return true;
}

void GrowQuad(BoxCorners& corners, double a, double b) {
  PointD& p0 = corners[0];
  PointD& p1 = corners[1];
  PointD& p2 = corners[2];
  PointD& p3 = corners[3];
  const double topX = p1.x - p0.x;
  const double topY = p1.y - p0.y;
  const double sideX = p3.x - p0.x;
  const double sideY = p3.y - p0.y;
  const double topLength = std::sqrt(topX * topX + topY * topY);
  const double sideLength = std::sqrt(sideX * sideX + sideY * sideY);
  // A box with a zero-length top or side, or with a margin whose sum with that side's length is
  // not positive, is left unchanged.
  if (!(topLength > 0.0 && sideLength > 0.0 && topLength + b > 0.0 && sideLength + a > 0.0)) return;
  // u points along the top and w along the right side, each scaled to its margin; w is divided by
  // the p0-p3 length, which matches the p1-p2 length for a rectangle.
  const PointD u{topX / topLength * b, topY / topLength * b};
  const PointD w{(p2.x - p1.x) / sideLength * a, (p2.y - p1.y) / sideLength * a};
  // For the box (0,0) ... (100,50) with a = b = -5, u = (-5,0) and w = (0,-5), so p0 becomes (5,5)
  // and p2 becomes (95,45).
  p0 = {(p0.x - u.x) - w.x, (p0.y - u.y) - w.y};
  p1 = {(p1.x + u.x) - w.x, (p1.y + u.y) - w.y};
  p2 = {(p2.x + u.x) + w.x, (p2.y + u.y) + w.y};
  p3 = {(p3.x - u.x) + w.x, (p3.y - u.y) + w.y};
}

}  // namespace Project
