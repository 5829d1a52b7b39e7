// Outline geometry: nearly parallel sides, the angle's sign and fold, convex
// outlines. (Corners where sides meet are held by the refinement's cases.)
#include "pageanalysis/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/support/outlines.h"

namespace PageAnalysis {
namespace {

using TestSupport::TurnedRectangle;

TEST(Geometry, NearlyParallelSidesGiveNoCorner) {
  const auto a = LineThrough({0, 0}, {100, 0});
  const auto b = LineThrough({0, 5}, {100, 5.5});  // about 0.3 degrees apart
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(Intersect(*a, *b));
}

TEST(Geometry, AngleIsPositiveForAPhotoTurnedAnticlockwise) {
  EXPECT_NEAR(OutlineAngleDegrees(TurnedRectangle({500, 500}, 400, 300, 3.5)), 3.5, 1e-9);
  EXPECT_NEAR(OutlineAngleDegrees(TurnedRectangle({500, 500}, 400, 300, -12.0)), -12.0, 1e-9);
  // Sides near the folding limit do not cancel each other.
  EXPECT_NEAR(std::abs(OutlineAngleDegrees(TurnedRectangle({500, 500}, 400, 300, 44.9))), 44.9,
              1e-6);
}

TEST(Geometry, FoldedDirectionStaysWithinAQuarterTurn) {
  EXPECT_NEAR(FoldedDirectionDegrees({0.0, 1.0}), 0.0, 1e-12);   // a column
  EXPECT_NEAR(FoldedDirectionDegrees({-1.0, 0.0}), 0.0, 1e-12);  // a row, backwards
  EXPECT_NEAR(FoldedDirectionDegrees({1.0, 1.0}), -45.0, 1e-12);
  EXPECT_NEAR(FoldedDirectionDegrees({1.0, -0.1}), std::atan2(-0.1, 1.0) * 180.0 / std::numbers::pi,
              1e-12);
}

TEST(Geometry, ConvexClockwiseOutlinesOnly) {
  const Quad q = TurnedRectangle({200, 200}, 100, 80, 5.0);
  EXPECT_TRUE(IsConvexClockwise(q));
  EXPECT_GT(QuadArea(q), 0.0);
  EXPECT_NEAR(QuadArea(q), 8000.0, 1e-6);
  const Quad reversed{q[3], q[2], q[1], q[0]};
  EXPECT_FALSE(IsConvexClockwise(reversed));
  Quad bowtie = q;
  std::swap(bowtie[1], bowtie[2]);
  EXPECT_FALSE(IsConvexClockwise(bowtie));
}

}  // namespace
}  // namespace PageAnalysis
