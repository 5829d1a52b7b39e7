// The analysis's boundary values in one table, each on both sides: profile
// extents and their margins, the position class, the corner snap distance,
// the parameters that follow the frame size, the smallest and largest frame,
// the occupancy edges, the confidence of each outcome, the angle's fold and
// point count. Every expected value is worked out by hand in the row. The
// stages the literal forms also compute are held to those by the equality test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "module/analysis/allocation.h"
#include "module/analysis/angle.h"
#include "module/analysis/box_fit.h"
#include "module/analysis/classification.h"
#include "module/analysis/corner_snap.h"
#include "module/analysis/double_list.h"
#include "module/analysis/driver.h"
#include "module/analysis/frame_check.h"
#include "module/analysis/geometry.h"
#include "module/analysis/profiles.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_frame.h"

namespace {

using namespace Project;
using AnalysisTest::RecordingHost;
using AnalysisTest::TestFrame;
using Values = std::vector<double>;

DoubleList List(const Values& values) {
  DoubleList list;
  if (values.empty()) return list;
  AllocList(list, static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) list.data[i] = values[i];
  return list;
}

// n entries of `base` with `value` at every index from `first` to `last`
// (inclusive; none when first > last) and at the indices of `extra`.
DoubleList Profile(int n, double base, int first, int last, double value, Values extra = {}) {
  Values v(static_cast<size_t>(n), base);
  for (int i = first; i <= last; ++i) v[static_cast<size_t>(i)] = value;
  for (double i : extra) v[static_cast<size_t>(i)] = value;
  return List(v);
}

// Start and end of a profile of 5s on zeros (-1: left untouched).
Values Extent(const DoubleList& p) {
  double start = -1;
  double end = -1;
  ProfileExtent(p, start, end);
  return {start, end};
}

// The class of 100 columns and 80 rows, runs of 50 on zeros.
Values Class(int columnsFirst, int columnsLast, int rowsFirst, int rowsLast, double threshold) {
  return {
      static_cast<double>(ClassifyPosition(Profile(100, 0, columnsFirst, columnsLast, 50),
                                           Profile(80, 0, rowsFirst, rowsLast, 50), threshold))};
}

// Left, top, right and bottom after snapping corners `inset` inside a
// 1000 x 800 image.
Values Snap(int16_t inset) {
  CornerQuad q;
  const auto far = [&](int extent) { return static_cast<int16_t>(extent - inset); };
  SetPoint(q.corner[0], inset, inset);
  SetPoint(q.corner[1], far(1000), inset);
  SetPoint(q.corner[2], far(1000), far(800));
  SetPoint(q.corner[3], inset, far(800));
  SnapCorners(q, Rect{0, 0, 800, 1000});
  return {double(q.corner[0].h), double(q.corner[0].v), double(q.corner[2].h),
          double(q.corner[2].v)};
}

// A whole run: {record empty, progress reported, confidence}.
Values Run(TestFrame& frame) {
  RecordingHost host;
  AnalysisResult result;
  RunAnalysis(frame.View(), host, result);
  if (host.Records().size() != 1) return {-1};
  return {double(host.Records()[0].empty), double(host.ProgressCalls() > 0),
          double(result.confidence)};
}

// A frame with a dark left half: {record empty, progress reported}.
Values HalfDark(int width, int height) {
  TestFrame frame(width, height, 1);
  frame.Fill(230);
  frame.FillRect(0, 0, width / 2 + 1, height, 20);
  Values outcome = Run(frame);
  outcome.resize(2);
  return outcome;
}

// 200 x 150 RGB frames.
Values Drawn(const std::function<void(TestFrame&)>& draw) {
  TestFrame frame(200, 150, 3);
  draw(frame);
  return Run(frame);
}

double Oversized(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  TestFrame frame(1, 1, 1);  // the rectangle alone decides: the buffer is never read
  frame.View().inRect = {top, left, bottom, right};
  frame.View().outRect = frame.View().inRect;
  return CheckFrame(frame.View()) == FrameProblem::kOversizedRectangle;
}

Values Occupancy(Values cells, double origin) {
  double nearEdge = -99;
  double farEdge = -99;
  OccupancyEdges(cells.data(), static_cast<int32_t>(cells.size()), origin, nearEdge, farEdge);
  return {nearEdge, farEdge};
}

// Whether the vote takes n points on a line, and the angle it gives.
Values Angle(int n) {
  Values xs(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) xs[static_cast<size_t>(i)] = i;
  double angle = 99.0;
  const bool ok = EstimateAngle(List(xs), List(Values(static_cast<size_t>(n), 0.0)), 180, angle);
  return {double(ok), angle};
}

struct Row {
  const char* why;
  std::function<Values()> measure;
  Values expected;
};

TEST(AnalysisBoundaries, EachValueOnBothSides) {
  const double touching = kTouching, inside = kInside, full = kFull, flat = kFlat;
  const std::vector<Row> rows = {
      {"extent: two entries are too few to touch",
       [] { return Extent(Profile(2, 0, 1, 1, 5)); },
       {-1, -1}},
      {"extent: three entries, below the measured size: zero",
       [] { return Extent(Profile(3, 0, 1, 2, 5)); },
       {0, 0}},
      {"extent: 27 entries, still below the measured size",
       [] { return Extent(Profile(27, 0, 1, 2, 5)); },
       {0, 0}},
      {"extent: 28 entries are measured; 12 and 14 lie above the mean",
       [] { return Extent(Profile(28, 0, 12, 12, 5, {14})); },
       {12, 14}},
      {"extent: heavy ends before index 9 and after n - 10 are not looked at",
       [] {
         DoubleList p = Profile(60, 0, 9, 9, 5, {50});
         for (int i : {0, 8, 51, 59}) p.data[i] = 1000;
         return Extent(p);
       },
       {9, 50}},
      {"extent: one entry above the mean is fewer than two: zero",
       [] { return Extent(Profile(50, 0, 30, 30, 5)); },
       {0, 0}},
      // The moment (sum of index x value) over the sum; a zero moment means n / 2.
      {"centroids: 8 / 4, (1 + 4) / 4; moment 0: 3 / 2, 4 / 2, 1 / 2 and, empty, 0 / 2",
       [] {
         Values centres;
         for (const Values& p :
              std::vector<Values>{{0, 0, 4}, {1, 1, 2}, {4, 0, 0}, {0, 0, 0, 0}, {9}, {}})
           centres.push_back(ProfileCentroid(List(p)));
         return centres;
       },
       {2.0, 1.25, 1.5, 2.0, 0.5, 0.0}},
      {"class: a start at 11 lies within the border margin",
       [] { return Class(11, 50, 30, 49, 10); },
       {touching}},
      {"class: a start at 12 lies inside", [] { return Class(12, 50, 30, 49, 10); }, {inside}},
      {"class: an end at n - 11 = 89 lies within the border margin",
       [] { return Class(50, 89, 30, 49, 10); },
       {touching}},
      {"class: an end at n - 12 = 88 lies inside",
       [] { return Class(50, 88, 30, 49, 10); },
       {inside}},
      {"class: runs to all four borders are full",
       [] { return Class(10, 90, 11, 69, 10); },
       {full}},
      // Spreads: 50 sqrt(0.4 x 0.6) = 24.49 across, 50 sqrt(0.25 x 0.75) = 21.65 down.
      {"class: a threshold far above the spread is flat",
       [] { return Class(30, 69, 30, 49, 1000); },
       {flat}},
      {"class: a constant profile has no spread: flat at any positive threshold, not at 0",
       [] {
         const auto flatAt = [](double threshold) {
           return double(ClassifyPosition(Profile(100, 3.25, 1, 0, 0), Profile(80, 7.5, 1, 0, 0),
                                          threshold) == kFlat);
         };
         return Values{flatAt(1e-9), flatAt(0.0)};
       },
       {1, 0}},
      {"snap: a side 1 px in snaps to the border", [] { return Snap(1); }, {0, 0, 999, 799}},
      {"snap: 12 px in still snaps", [] { return Snap(12); }, {0, 0, 999, 799}},
      {"snap: 13 px in stays", [] { return Snap(13); }, {13, 13, 987, 787}},
      // 0.15 of the smaller side, truncated: 0.15 x 800 = 120, 0.15 x 27 = 4.05.
      {"minimum counts of 1000 x 800, 800 x 1000 and 27 x 27",
       [] {
         return Values{double(MakeAnalysisParams(1000, 800).minCount),
                       double(MakeAnalysisParams(800, 1000).minCount),
                       double(MakeAnalysisParams(27, 27).minCount)};
       },
       {120, 120, 4}},
      {"26 px wide is too narrow to analyse: an empty record",
       [] { return HalfDark(26, 200); },
       {1, 0}},
      {"26 px tall is too low", [] { return HalfDark(200, 26); }, {1, 0}},
      {"27 x 27 is analysed", [] { return HalfDark(27, 27); }, {0, 1}},
      {"sides of 32767 are taken, 32768 refused (wide, wide, tall, tall)",
       [] {
         return Values{Oversized(0, 0, 32767, 1), Oversized(-1, 0, 32767, 1),
                       Oversized(0, 0, 1, 32767), Oversized(0, -1, 1, 32767)};
       },
       {0, 1, 0, 1}},
      // Half the peak is 3: the first and last cells within 1.0 of it are 3 and 8.
      {"occupancy edges: crossings of half the peak",
       [] {
         return Occupancy({0, 0, 1, 3, 5, 6, 6, 5, 3, 1, 0}, -4.0);
       },
       {3 - 4.0, 8 - 4.0}},
      {"occupancy edges: nothing within 1.0 of 5, cell 0 and the last cell",
       [] {
         return Occupancy({0, 0, 10, 10, 10, 0, 0}, 2.5);
       },
       {2.5, 6 + 2.5}},
      {"occupancy edges: a last crossing below cell 1 falls back too",
       [] {
         return Occupancy({5, 10, 10, 10, 0}, 0.0);
       },
       {0.0, 4.0}},
      {"confidence: flat, the whole image at 0",
       [] { return Drawn([](TestFrame& f) { f.Fill(228); }); },
       {0, 1, 0}},
      // Dark everywhere but a light inner rectangle: the dark run reaches every
      // border, and the inner rectangle's outline is found.
      {"confidence: full with an outline, 255",
       [] {
         return Drawn([](TestFrame& f) {
           f.Fill(40);
           f.FillRect(60, 40, 140, 110, 210);
         });
       },
       {0, 1, 255}},
      // Darker toward every border (a gentle ramp, far below the edge limit) and a
      // dark band whose edges lie outside the search rectangle: nothing is found.
      {"confidence: full without an outline, the whole image kept at 127",
       [] {
         return Drawn([](TestFrame& f) {
           for (int y = 0; y < 150; ++y) {
             for (int x = 0; x < 200; ++x) {
               const double u = std::abs(x - 99.5) / 99.5 + std::abs(y - 74.5) / 74.5;
               f.SetGray(x, y, static_cast<uint8_t>(210.0 - 60.0 * u));
             }
           }
           f.FillRect(0, 0, 200, 8, 30);  // edges on rows 7 and 8, above row 9
           f.FillRect(0, 143, 200, 150, 30);
           f.FillRect(0, 0, 8, 150, 30);
           f.FillRect(193, 0, 200, 150, 30);
         });
       },
       {1, 1, 127}},
      // Above 90 (or below -90) a half turn comes off, then above 45 (below -45) a quarter.
      {"folds of 45, -45, 135, -135, 90, 100, 60 and 179.5",
       [] {
         Values folded;
         for (double a : {45.0, -45.0, 135.0, -135.0, 90.0, 100.0, 60.0, 179.5})
           folded.push_back(FoldToQuarterTurn(a));
         return folded;
       },
       {45.0, -45.0, -45.0, 45.0, 0.0, 10.0, -30.0, -0.5}},
      {"five points are too few for the angle's vote", [] { return Angle(5); }, {0, 0.0}},
      {"six points are the fewest it takes", [] { return Angle(6); }, {1, 0.0}},
  };
  for (const Row& row : rows) EXPECT_EQ(row.measure(), row.expected) << row.why;
}

}  // namespace
