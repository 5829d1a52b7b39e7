// The analysis's boundary values, each on both sides: profile extents and
// their margins, the position class, the corner snap distance, the parameters
// that follow the frame size, the smallest frame and the angle's point count.
// Every expected value is worked out by hand in the row's comment. The stages
// the literal forms also compute are held to those by the equality test.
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
#include "tests/support/test_frame.h"

namespace {

using namespace Project;
using AnalysisTest::CountingHost;
using AnalysisTest::TestFrame;

// n entries of `base` with `value` at every index from `first` to `last`
// (inclusive; none when first > last) and at the indices of `extra`.
DoubleList Profile(int n, double base, int first, int last, double value,
                   std::vector<int> extra = {}) {
  DoubleList list;
  AllocList(list, n);
  for (int i = 0; i < n; ++i) list.data[i] = base;
  for (int i = first; i <= last; ++i) list.data[i] = value;
  for (int i : extra) list.data[i] = value;
  return list;
}

struct ExtentRow {
  const char* why;
  int n;
  int first, last;         // entries of 5 on zeros
  std::vector<int> heavy;  // entries of 1000 outside the measured range
  double start, end;       // expected; -1 means left untouched
};

TEST(AnalysisBoundaries, ProfileExtent) {
  const std::vector<ExtentRow> rows = {
      {"two entries: too few to touch", 2, 1, 1, {}, -1, -1},
      {"three entries: below the measured size, zero", 3, 1, 2, {}, 0, 0},
      {"27 entries: still below the measured size", 27, 1, 2, {}, 0, 0},
      {"28 entries: measured, 12 and 14 above the mean", 28, 12, 12, {14}, 12, 14},
      {"heavy ends before index 9 and after n - 10 are not looked at", 60, 9, 9, {50}, 9, 50},
      {"one entry above the mean is fewer than two: zero", 50, 30, 30, {}, 0, 0},
  };
  for (const ExtentRow& row : rows) {
    DoubleList p = Profile(row.n, 0, row.first, row.last, 5, row.heavy);
    if (row.n == 60)
      for (int i : {0, 8, 51, 59}) p.data[i] = 1000;
    double start = -1;
    double end = -1;
    ProfileExtent(p, start, end);
    EXPECT_EQ(start, row.start) << row.why;
    EXPECT_EQ(end, row.end) << row.why;
  }
}

TEST(AnalysisBoundaries, ProfileCentroid) {
  struct Row {
    std::vector<double> profile;
    double centre;
  };
  // The moment (sum of index x value) over the sum; a zero moment means the middle, n / 2.
  const std::vector<Row> rows = {
      {{0, 0, 4}, 2.0},     // 8 / 4
      {{1, 1, 2}, 1.25},    // (1 + 4) / 4
      {{4, 0, 0}, 1.5},     // moment 0: 3 / 2
      {{0, 0, 0, 0}, 2.0},  // moment 0: 4 / 2
      {{9}, 0.5},           // moment 0: 1 / 2
      {{}, 0.0},            // empty: 0 / 2
  };
  for (const Row& row : rows) {
    DoubleList list;
    if (!row.profile.empty()) {
      AllocList(list, static_cast<int32_t>(row.profile.size()));
      for (size_t i = 0; i < row.profile.size(); ++i) list.data[i] = row.profile[i];
    }
    EXPECT_EQ(ProfileCentroid(list), row.centre) << row.profile.size() << " entries";
  }
}

struct ClassRow {
  const char* why;
  int columnsFirst, columnsLast;  // of 100 entries; 50 on zeros
  int rowsFirst, rowsLast;        // of 80 entries
  double threshold;
  int expected;
};

TEST(AnalysisBoundaries, PositionClass) {
  const std::vector<ClassRow> rows = {
      {"start at 11 lies within the border margin", 11, 50, 30, 49, 10.0, kTouching},
      {"start at 12 lies inside", 12, 50, 30, 49, 10.0, kInside},
      {"end at n - 11 = 89 lies within the border margin", 50, 89, 30, 49, 10.0, kTouching},
      {"end at n - 12 = 88 lies inside", 50, 88, 30, 49, 10.0, kInside},
      {"runs to all four borders are full", 10, 90, 11, 69, 10.0, kFull},
      // Spread of the columns: 40 entries of 50 in 100, sigma = 50 * sqrt(0.4 * 0.6)
      // = 24.49; of the rows: 20 of 80, 50 * sqrt(0.25 * 0.75) = 21.65; the class
      // compares the threshold with their combined spread.
      {"threshold far above the spread is flat", 30, 69, 30, 49, 1000.0, kFlat},
  };
  for (const ClassRow& row : rows) {
    const DoubleList columns = Profile(100, 0, row.columnsFirst, row.columnsLast, 50);
    const DoubleList lines = Profile(80, 0, row.rowsFirst, row.rowsLast, 50);
    EXPECT_EQ(ClassifyPosition(columns, lines, row.threshold), row.expected) << row.why;
  }
  // A constant profile has no spread: flat at any positive threshold, not at 0.
  const DoubleList flatColumns = Profile(100, 3.25, 1, 0, 0);
  const DoubleList flatRows = Profile(80, 7.5, 1, 0, 0);
  EXPECT_EQ(ClassifyPosition(flatColumns, flatRows, 1e-9), kFlat);
  EXPECT_NE(ClassifyPosition(flatColumns, flatRows, 0.0), kFlat);
}

TEST(AnalysisBoundaries, SidesWithinTwelvePixelsSnapAtThirteenTheyStay) {
  constexpr Rect kImage{0, 0, 800, 1000};  // 1000 wide, 800 tall
  struct Row {
    int16_t inset;
    int16_t left, top, right, bottom;  // expected
  };
  const std::vector<Row> rows = {
      {1, 0, 0, 999, 799},
      {12, 0, 0, 999, 799},
      {13, 13, 13, 987, 787},
  };
  for (const Row& row : rows) {
    CornerQuad q;
    const auto far = [&](int extent) { return static_cast<int16_t>(extent - row.inset); };
    SetPoint(q.corner[0], row.inset, row.inset);
    SetPoint(q.corner[1], far(1000), row.inset);
    SetPoint(q.corner[2], far(1000), far(800));
    SetPoint(q.corner[3], row.inset, far(800));
    SnapCorners(q, kImage);
    EXPECT_EQ(q.corner[0].h, row.left) << row.inset;
    EXPECT_EQ(q.corner[0].v, row.top) << row.inset;
    EXPECT_EQ(q.corner[2].h, row.right) << row.inset;
    EXPECT_EQ(q.corner[2].v, row.bottom) << row.inset;
  }
}

TEST(AnalysisBoundaries, ParametersFollowTheSmallerSide) {
  struct Row {
    int16_t width, height;
    int32_t minCount;
  };
  // minCount is 0.15 of the smaller side, truncated: 0.15 x 800 = 120, 0.15 x 27 = 4.05.
  for (const Row& row : std::vector<Row>{{1000, 800, 120}, {800, 1000, 120}, {27, 27, 4}}) {
    EXPECT_EQ(MakeAnalysisParams(row.width, row.height).minCount, row.minCount) << row.width;
  }
  const AnalysisParams params = MakeAnalysisParams(2000, 1500);
  EXPECT_EQ(params.edgeThreshold, 60);
  EXPECT_EQ(params.minSeparation, 10);
  EXPECT_EQ(params.flatnessThreshold, 10.0);
}

TEST(AnalysisBoundaries, TwentySevenPixelsIsTheSmallestFrameAnalysed) {
  struct Row {
    int width, height;
    bool analysed;
  };
  for (const Row& row : std::vector<Row>{{26, 200, false}, {200, 26, false}, {27, 27, true}}) {
    TestFrame frame(row.width, row.height, 1);
    frame.Fill(230);
    frame.FillRect(0, 0, row.width / 2 + 1, row.height, 20);  // a dark left half
    CountingHost host;
    AnalysisResult result;
    RunAnalysis(frame.View(), host, result);
    ASSERT_EQ(host.records.size(), 1U) << row.width;
    EXPECT_EQ(host.records[0].empty, !row.analysed) << row.width;
    EXPECT_EQ(host.progressCalls > 0, row.analysed) << row.width;
  }
}

TEST(AnalysisBoundaries, SidesUpTo32767AreTakenLongerOnesRefusedBeforeAnyRead) {
  struct Row {
    int16_t left, top, right, bottom;
    bool oversized;
  };
  // The rectangle alone decides: the buffer behind it is never read.
  const std::vector<Row> rows = {
      {0, 0, 32767, 1, false},  // 32767 wide
      {-1, 0, 32767, 1, true},  // 32768 wide
      {0, 0, 1, 32767, false},  // 32767 tall
      {0, -1, 1, 32767, true},  // 32768 tall
  };
  for (const Row& row : rows) {
    TestFrame frame(1, 1, 1);
    frame.View().inRect = {row.top, row.left, row.bottom, row.right};
    frame.View().outRect = frame.View().inRect;
    EXPECT_EQ(CheckFrame(frame.View()) == FrameProblem::kOversizedRectangle, row.oversized)
        << row.left << " " << row.top << " " << row.right << " " << row.bottom;
  }
}

TEST(AnalysisBoundaries, OccupancyEdgesAreCrossingsWithinOneOfHalfThePeak) {
  struct Row {
    std::vector<double> occupancy;
    double origin;
    double nearEdge, farEdge;
  };
  const std::vector<Row> rows = {
      // Half the peak is 3: the first and last cells within 1.0 of it are 3 and 8.
      {{0, 0, 1, 3, 5, 6, 6, 5, 3, 1, 0}, -4.0, 3 - 4.0, 8 - 4.0},
      // Nothing within 1.0 of 5: cell 0 and the last cell.
      {{0, 0, 10, 10, 10, 0, 0}, 2.5, 2.5, 6 + 2.5},
      // The only crossing is cell 0: the last crossing, below cell 1, falls back too.
      {{5, 10, 10, 10, 0}, 0.0, 0.0, 4.0},
  };
  for (const Row& row : rows) {
    double nearEdge = -99;
    double farEdge = -99;
    OccupancyEdges(row.occupancy.data(), static_cast<int32_t>(row.occupancy.size()), row.origin,
                   nearEdge, farEdge);
    EXPECT_EQ(nearEdge, row.nearEdge) << row.occupancy.size() << " cells";
    EXPECT_EQ(farEdge, row.farEdge) << row.occupancy.size() << " cells";
  }
}

// The driver's outcomes by position class: the confidence published and
// whether the record names corners.
TEST(AnalysisBoundaries, ConfidenceOfEachOutcome) {
  struct Row {
    const char* what;
    std::function<void(TestFrame&)> draw;  // on a 200 x 150 RGB frame
    bool recordEmpty;
    int16_t confidence;
  };
  const std::vector<Row> rows = {
      {"flat: the whole image at 0", [](TestFrame& f) { f.Fill(228); }, false, 0},
      // Dark everywhere but a light inner rectangle: the dark run reaches every
      // border, and the inner rectangle's outline is found.
      {"full with an outline: 255",
       [](TestFrame& f) {
         f.Fill(40);
         f.FillRect(60, 40, 140, 110, 210);
       },
       false, 255},
      // Darker toward every border (a gentle ramp, far below the edge limit) and a
      // dark band whose edges lie outside the search rectangle: nothing is found.
      {"full without an outline: the whole image kept at 127",
       [](TestFrame& f) {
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
       },
       true, 127},
  };
  for (const Row& row : rows) {
    TestFrame frame(200, 150, 3);
    row.draw(frame);
    CountingHost host;
    AnalysisResult result;
    RunAnalysis(frame.View(), host, result);
    ASSERT_EQ(host.records.size(), 1U) << row.what;
    EXPECT_EQ(host.records[0].empty, row.recordEmpty) << row.what;
    EXPECT_EQ(result.confidence, row.confidence) << row.what;
  }
}

TEST(AnalysisBoundaries, AngleFoldAndPointCount) {
  struct Fold {
    double in, out;
  };
  // Above 90 (or below -90) a half turn comes off, then above 45 (below -45) a quarter.
  for (const Fold& f : std::vector<Fold>{{45.0, 45.0},
                                         {-45.0, -45.0},
                                         {135.0, -45.0},
                                         {-135.0, 45.0},
                                         {90.0, 0.0},
                                         {100.0, 10.0},
                                         {60.0, -30.0},
                                         {179.5, -0.5}}) {
    EXPECT_EQ(FoldToQuarterTurn(f.in), f.out) << f.in;
  }
  for (int n : {5, 6}) {
    DoubleList xs;
    DoubleList ys;
    AllocList(xs, n);
    AllocList(ys, n);
    for (int i = 0; i < n; ++i) {
      xs.data[i] = i;
      ys.data[i] = 0;
    }
    double angle = 99.0;
    const bool ok = EstimateAngle(xs, ys, 180, angle);
    EXPECT_EQ(ok, n >= 6) << n;  // six points are the fewest the vote takes
    EXPECT_EQ(angle, 0.0) << n;
  }
}

}  // namespace
