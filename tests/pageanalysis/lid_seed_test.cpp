// The region that departs from the lid: no starting outline where there is
// none, and the photo just outside a box that holds only part of it. (The
// outline seeded from it is held by the refinement's cases, a partial box
// grown to the whole faint photo within 2 px.)
#include "pageanalysis/lid_seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/outlines.h"

namespace PageAnalysis {
namespace {

using TestSupport::TurnedRectangle;

TEST(MinimumAreaRectangle, NothingForTooFewOrCollinearPoints) {
  EXPECT_FALSE(MinimumAreaRectangle({}));
  EXPECT_FALSE(MinimumAreaRectangle({Vec2{1, 1}, Vec2{2, 2}}));
  EXPECT_FALSE(MinimumAreaRectangle({Vec2{0, 0}, Vec2{1, 1}, Vec2{2, 2}, Vec2{3, 3}}));
}

// A gray page: an even lid with a faint noise, and optionally a turned photo
// only a little darker than the lid, with a lid-coloured patch inside it.
struct GrayPage {
  int width = 900, height = 700;
  std::vector<uint8_t> pixels;
  PageImage View() const { return {width, height, 1, 1, pixels.data(), width}; }
};

GrayPage Paint(const Quad* photo) {
  GrayPage page;
  page.pixels.resize(static_cast<size_t>(page.width) * static_cast<size_t>(page.height));
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      double v = 236.0 + ((x * 7 + y * 13) % 5) - 2.0;
      const Vec2 p{static_cast<double>(x), static_cast<double>(y)};
      bool inside = photo != nullptr;
      for (int k = 0; k < 4 && inside; ++k)
        inside = Cross((*photo)[(k + 1) % 4] - (*photo)[k], p - (*photo)[k]) > 0.0;
      const bool patch = std::hypot(x - 420.0, y - 330.0) < 40.0;
      if (inside && !patch) v = 214.0 + ((x * 3 + y * 5) % 7) - 3.0;
      page.pixels[static_cast<size_t>(y) * static_cast<size_t>(page.width) + x] =
          static_cast<uint8_t>(v);
    }
  return page;
}

SampleArea WholePage(const GrayPage& page) {
  return {0.0, 0.0, page.width - 1.0, page.height - 1.0};
}

TEST(SeedFromLid, NothingOnABlankPageOrOutsideTheArea) {
  const GrayPage blank = Paint(nullptr);
  EXPECT_FALSE(SeedFromLid(blank.View(), EstimateLid(blank.View()), WholePage(blank)));

  const Quad truth = TurnedRectangle({430, 340}, 520, 360, -3.0);
  const GrayPage page = Paint(&truth);
  const LidEstimate lid = EstimateLid(page.View());
  // An area on bare lid, beside the photo.
  EXPECT_FALSE(SeedFromLid(page.View(), lid, SampleArea{0.0, 0.0, 120.0, 699.0}));
  // No lid measured: no seed.
  EXPECT_FALSE(SeedFromLid(page.View(), LidEstimate{}, WholePage(page)));
}

TEST(DepartsOutside, OnlyAnOutlineInsideALargerRegionHasPhotoJustOutside) {
  const Quad truth = TurnedRectangle({430, 340}, 520, 360, -4.0);
  const GrayPage page = Paint(&truth);
  const LidEstimate lid = EstimateLid(page.View());
  const SampleArea area = WholePage(page);
  EXPECT_FALSE(DepartsOutside(page.View(), lid, area, truth));
  // The photo's right two thirds: its left side has photo outside it.
  const Quad part{truth[0] + (truth[1] - truth[0]) * 0.33, truth[1], truth[2],
                  truth[3] + (truth[2] - truth[3]) * 0.33};
  EXPECT_TRUE(DepartsOutside(page.View(), lid, area, part));
  // Outside the sample area nothing is read, so nothing departs: an area
  // starting just left of the part's left side.
  const double left = std::min(part[0].x, part[3].x) - 2.0;
  EXPECT_FALSE(DepartsOutside(page.View(), lid, SampleArea{left, 0.0, 899.0, 699.0}, part));
  const GrayPage blank = Paint(nullptr);
  EXPECT_FALSE(DepartsOutside(blank.View(), EstimateLid(blank.View()), area, part));
}

// Photo outside along 55 % of a side is a majority of its 16 samples (9 of
// 16), not of 8 (4 of 8): a box below an upright photo (x 170-690, y 160-520)
// whose top side runs under it for 220 of its 400 px, read 20 px out.
TEST(DepartsOutside, AMajorityOfTheSamplesAlongASide) {
  const Quad truth = TurnedRectangle({430, 340}, 520, 360, 0.0);
  const GrayPage page = Paint(&truth);
  const Quad below{Vec2{470, 530}, Vec2{870, 530}, Vec2{870, 630}, Vec2{470, 630}};
  EXPECT_TRUE(DepartsOutside(page.View(), EstimateLid(page.View()), WholePage(page), below));
}

}  // namespace
}  // namespace PageAnalysis
