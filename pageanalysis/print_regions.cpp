// Cells departing from the lid, bridges cut by an erosion, regions labelled,
// grown back into their own cells and measured.
#include "pageanalysis/print_regions.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "pageanalysis/lid_seed.h"
#include "pageanalysis/side_by_side.h"

namespace PageAnalysis {
namespace {

struct CellGrid {
  int columns = 0;
  int rows = 0;
  int size = 1;  // block side, px
  int left = 0;  // page px of the first cell's first pixel
  int top = 0;
  std::vector<uint8_t> mask;  // 1: departs from the lid

  size_t Index(int c, int r) const { return static_cast<size_t>(r) * columns + c; }
  size_t Count() const { return mask.size(); }
};

// A print paler than the lid's departure still shows where its paper ends:
// both cells across a step between neighbouring means are marked, so that
// the print's edge closes round it and FillHoles fills it in.
void MarkEdges(CellGrid& grid, const std::vector<float>& means, double step) {
  std::vector<uint8_t> edge(grid.Count(), 0);
  for (int r = 0; r + 1 < grid.rows; ++r)
    for (int c = 0; c + 1 < grid.columns; ++c) {
      const size_t i = grid.Index(c, r), right = grid.Index(c + 1, r), down = grid.Index(c, r + 1);
      if (std::abs(means[i] - means[right]) > static_cast<float>(step)) edge[i] = edge[right] = 1;
      if (std::abs(means[i] - means[down]) > static_cast<float>(step)) edge[i] = edge[down] = 1;
    }
  for (size_t i = 0; i < grid.Count(); ++i) grid.mask[i] |= edge[i];
}

CellGrid MarkCells(const PageImage& page, const LidEstimate& lid, const SampleArea& area,
                   const PrintRegionTuning& tuning) {
  CellGrid grid;
  const double spanX = area.right - area.left + 1.0, spanY = area.bottom - area.top + 1.0;
  const double longer = std::max<double>(page.width, page.height);
  grid.size = std::max(1, static_cast<int>(std::ceil(longer / tuning.cellsAlong)));
  grid.left = static_cast<int>(std::ceil(area.left));
  grid.top = static_cast<int>(std::ceil(area.top));
  grid.columns = static_cast<int>(spanX) / grid.size;
  grid.rows = static_cast<int>(spanY) / grid.size;
  if (grid.columns < tuning.minGrid || grid.rows < tuning.minGrid) return grid;
  grid.mask.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), 0);
  const double threshold =
      std::max(tuning.minDeparture, tuning.departureNoise * lid.noise / grid.size +
                                        tuning.departureResidual * lid.residual);
  std::vector<float> means(grid.Count());
  // Each row of cells reads its own rows of the page: rows side by side.
  SideBySide(static_cast<size_t>(grid.rows), [&](size_t row) {
    const auto r = static_cast<int>(row);
    const int32_t y0 = grid.top + r * grid.size;
    const double v = (y0 + 0.5 * grid.size) / page.height;
    for (int c = 0; c < grid.columns; ++c) {
      const int32_t x0 = grid.left + c * grid.size;
      const double u = (x0 + 0.5 * grid.size) / page.width;
      const double mean = BlockMean(page, x0, y0, grid.size);
      means[grid.Index(c, r)] = static_cast<float>(mean);
      if (std::abs(mean - LidAt(lid, u, v)) > threshold) grid.mask[grid.Index(c, r)] = 1;
    }
  });
  MarkEdges(grid, means, std::max(tuning.minEdge, tuning.edgeNoise * lid.noise / grid.size));
  return grid;
}

// Lid-coloured patches inside a print (a pale sky) become part of it: every
// unmarked cell the grid's border cannot reach through unmarked cells.
void FillHoles(CellGrid& grid) {
  std::vector<uint8_t> outside(grid.Count(), 0);
  std::vector<size_t> stack;
  const auto push = [&](int c, int r) {
    const size_t i = grid.Index(c, r);
    if (grid.mask[i] || outside[i]) return;
    outside[i] = 1;
    stack.push_back(i);
  };
  for (int c = 0; c < grid.columns; ++c) push(c, 0), push(c, grid.rows - 1);
  for (int r = 0; r < grid.rows; ++r) push(0, r), push(grid.columns - 1, r);
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    const int c = static_cast<int>(i % grid.columns), r = static_cast<int>(i / grid.columns);
    if (c > 0) push(c - 1, r);
    if (c + 1 < grid.columns) push(c + 1, r);
    if (r > 0) push(c, r - 1);
    if (r + 1 < grid.rows) push(c, r + 1);
  }
  for (size_t i = 0; i < grid.Count(); ++i)
    if (!outside[i]) grid.mask[i] = 1;
}

// Keeps the cells whose (2k + 1)-square neighbourhood is wholly marked, in
// two passes of running sums (rows, then columns).
std::vector<uint8_t> Erode(const CellGrid& grid, int k) {
  const auto pass = [k](const std::vector<uint8_t>& in, int n, int lines, auto index) {
    std::vector<uint8_t> out(in.size(), 0);
    std::vector<int> sum(static_cast<size_t>(n) + 1);
    for (int line = 0; line < lines; ++line) {
      for (int i = 0; i < n; ++i) sum[i + 1] = sum[i] + in[index(i, line)];
      for (int i = k; i + k < n; ++i)
        out[index(i, line)] = sum[i + k + 1] - sum[i - k] == 2 * k + 1 ? 1 : 0;
    }
    return out;
  };
  const int cols = grid.columns, rows = grid.rows;
  const auto rowIndex = [cols](int i, int line) { return static_cast<size_t>(line) * cols + i; };
  const auto colIndex = [cols](int i, int line) { return static_cast<size_t>(i) * cols + line; };
  return pass(pass(grid.mask, cols, rows, rowIndex), rows, cols, colIndex);
}

// 8-connected labels 1..n of the marked cells; returns n.
int Label(const std::vector<uint8_t>& mask, int cols, int rows, std::vector<int>& labels) {
  labels.assign(mask.size(), 0);
  int next = 0;
  std::vector<size_t> stack;
  for (size_t start = 0; start < mask.size(); ++start) {
    if (!mask[start] || labels[start]) continue;
    labels[start] = ++next;
    stack.assign(1, start);
    while (!stack.empty()) {
      const size_t i = stack.back();
      stack.pop_back();
      const int c = static_cast<int>(i % cols), r = static_cast<int>(i / cols);
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
          const int cc = c + dc, rr = r + dr;
          if (cc < 0 || rr < 0 || cc >= cols || rr >= rows) continue;
          const size_t n = static_cast<size_t>(rr) * cols + cc;
          if (mask[n] && !labels[n]) {
            labels[n] = next;
            stack.push_back(n);
          }
        }
    }
  }
  return next;
}

// Every cell reached from a label: the label and the steps taken. Marked
// cells within `reach` steps join the label that reaches them first; beyond
// them the walk goes on over every cell, to measure the gaps between regions.
struct Reach {
  std::vector<int> owner;
  std::vector<int> steps;
};

Reach GrowLabels(const CellGrid& grid, std::vector<int>& labels, int reach) {
  Reach out{labels, std::vector<int>(labels.size(), -1)};
  std::deque<size_t> queue;
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i]) out.steps[i] = 0, queue.push_back(i);
  while (!queue.empty()) {
    const size_t i = queue.front();
    queue.pop_front();
    const int c = static_cast<int>(i % grid.columns), r = static_cast<int>(i / grid.columns);
    const std::array<std::array<int, 2>, 4> next{{{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}}};
    for (const auto& [cc, rr] : next) {
      if (cc < 0 || rr < 0 || cc >= grid.columns || rr >= grid.rows) continue;
      const size_t n = grid.Index(cc, rr);
      if (out.steps[n] >= 0) continue;
      out.steps[n] = out.steps[i] + 1;
      out.owner[n] = out.owner[i];
      if (grid.mask[n] && out.steps[n] <= reach && labels[i]) labels[n] = labels[i];
      queue.push_back(n);
    }
  }
  return out;
}

// Cells of lid between each region and its nearest neighbour.
std::vector<double> Clearances(const CellGrid& grid, const Reach& reach, int count, int k) {
  std::vector<double> gap(static_cast<size_t>(count) + 1, std::numeric_limits<double>::max());
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.columns; ++c) {
      const size_t i = grid.Index(c, r);
      for (const size_t n : {c + 1 < grid.columns ? grid.Index(c + 1, r) : i,
                             r + 1 < grid.rows ? grid.Index(c, r + 1) : i}) {
        const int a = reach.owner[i], b = reach.owner[n];
        if (a == b || a <= 0 || b <= 0) continue;
        // The walk started from the eroded cores, k cells inside each region.
        const double cells = std::max(0.0, reach.steps[i] + reach.steps[n] - 1.0 - 2.0 * k);
        gap[a] = std::min(gap[a], cells);
        gap[b] = std::min(gap[b], cells);
      }
    }
  return gap;
}

PrintRegion Describe(const CellGrid& grid, const std::vector<int>& labels, int label) {
  PrintRegion region;
  std::vector<Vec2> points;
  const double s = grid.size;
  int cells = 0, top = grid.rows, bottom = -1, left = grid.columns, right = -1;
  for (int r = 0; r < grid.rows; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < grid.columns; ++c)
      if (labels[grid.Index(c, r)] == label) {
        if (first < 0) first = c;
        last = c;
        ++cells;
      }
    if (first < 0) continue;
    top = std::min(top, r), bottom = std::max(bottom, r);
    left = std::min(left, first), right = std::max(right, last);
    const double y0 = grid.top + r * s - 0.5, y1 = y0 + s;
    const double x0 = grid.left + first * s - 0.5, x1 = grid.left + (last + 1) * s - 0.5;
    points.insert(points.end(), {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}});
  }
  region.area = cells * s * s;
  region.box = {grid.top + top * grid.size, grid.left + left * grid.size,
                grid.top + (bottom + 1) * grid.size, grid.left + (right + 1) * grid.size};
  if (const auto rect = MinimumAreaRectangle(std::move(points))) {
    region.rectangle = *rect;
    region.coverage = region.area / std::max(1.0, QuadArea(*rect));
  }
  return region;
}

double ShorterSide(const Quad& q) {
  return std::min(Distance(q[0], q[1]), Distance(q[1], q[2]));
}

}  // namespace

std::vector<PrintRegion> FindPrintRegions(const PageImage& page, const LidEstimate& lid,
                                          const SampleArea& area, const PrintRegionTuning& tuning) {
  if (!CheckPageImage(page).empty() || !(lid.level > 0.0)) return {};
  CellGrid grid = MarkCells(page, lid, area, tuning);
  if (grid.mask.empty()) return {};
  FillHoles(grid);
  const double longer = std::max<double>(page.width, page.height);
  const int k = std::max(1, static_cast<int>(std::lround(tuning.bridge * longer / grid.size)));
  std::vector<int> labels;
  const int count = Label(Erode(grid, k), grid.columns, grid.rows, labels);
  const Reach reach = GrowLabels(grid, labels, k + 1);
  const std::vector<double> gaps = Clearances(grid, reach, count, k);

  std::vector<PrintRegion> regions;
  const double pageArea = static_cast<double>(page.width) * page.height;
  for (int label = 1; label <= count; ++label) {
    PrintRegion region = Describe(grid, labels, label);
    if (region.area < tuning.minAreaShare * pageArea) continue;
    if (ShorterSide(region.rectangle) < tuning.minSideShare * longer) continue;
    region.overlapping = region.coverage < tuning.solidCoverage;
    region.clearance = gaps[static_cast<size_t>(label)] == std::numeric_limits<double>::max()
                           ? longer
                           : gaps[static_cast<size_t>(label)] * grid.size;
    regions.push_back(region);
  }
  std::sort(regions.begin(), regions.end(),
            [](const PrintRegion& a, const PrintRegion& b) { return a.area > b.area; });
  return regions;
}

}  // namespace PageAnalysis
