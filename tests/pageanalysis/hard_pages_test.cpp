// The hard page set: every kind there by name, the kinds modelled on real
// scans showing their effects, recipes it cannot draw refused. (That the
// truth is the paper's outline and the picture's inside a white margin is
// held by the refinement's cases, which find both within 2 px of it.)
#include "synth/hard_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

namespace Synth {
namespace {

// The mean of the colours of the pixel holding (x, y).
double Gray(const Page& page, double x, double y) {
  const size_t at = static_cast<size_t>(std::floor(y) * page.width + std::floor(x)) *
                    static_cast<size_t>(page.channels);
  double sum = 0.0;
  for (int c = 0; c < page.channels; ++c) sum += page.pixels.at(at + static_cast<size_t>(c));
  return sum / page.channels;
}

// A point at `along` of the way down side k, `out` px outward (negative: inward).
std::array<double, 2> AcrossSide(const std::array<std::array<double, 2>, 4>& q, int k, double along,
                                 double out) {
  const auto& a = q[static_cast<size_t>(k)];
  const auto& b = q[static_cast<size_t>((k + 1) % 4)];
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double len = std::hypot(dx, dy);
  return {a[0] + dx * along + dy / len * out, a[1] + dy * along - dx / len * out};
}

// A set of as many pages as there are kinds holds each kind, and each kind's
// name reads back as the kind.
TEST(HardPages, SetHoldsEveryKindByName) {
  const int kinds = static_cast<int>(HardKind::kCount);
  std::set<HardKind> seen;
  for (const HardPageRecipe& recipe : HardPageSet(kinds, 1)) {
    seen.insert(recipe.kind);
    EXPECT_EQ(HardKindFromName(HardKindName(recipe.kind)), recipe.kind);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kinds));
  EXPECT_FALSE(HardKindFromName("nonsense"));
}

// The kinds modelled on real scans, each showing its effect where the truth
// says it lies (noise off, so that single pixels can be read).
TEST(HardPages, RealScanKindsShowTheirEffect) {
  struct Row {
    HardKind kind;
    const char* what;
    bool (*shows)(const HardPage&);
  };
  const Row rows[] = {
      {HardKind::kRounded, "lid just inside the sides' corner, paper further in",
       [](const HardPage& h) {
         const auto& q = h.paper;
         const double r = h.recipe.cornerRadius;
         // Along the diagonal from the top-left corner: lid at 0.2 r, picture at 3 r.
         const double dx = q[2][0] - q[0][0], dy = q[2][1] - q[0][1], d = std::hypot(dx, dy);
         auto at = [&](double t) {
           return Gray(h.page, q[0][0] + dx / d * t, q[0][1] + dy / d * t);
         };
         return at(0.2 * r) > h.recipe.lidLevel - 12.0 && at(3.0 * r) < h.recipe.lidLevel - 15.0;
       }},
      {HardKind::kDeepBand, "band darkest next to the paper",
       [](const HardPage& h) {
         for (int k = 0; k < 4; ++k) {
           const SideShadow& sh = h.recipe.shadows[static_cast<size_t>(k)];
           if (sh.bandWidth <= 0.0) continue;
           const auto near = AcrossSide(h.paper, k, 0.5, 1.5);
           const auto far = AcrossSide(h.paper, k, 0.5, sh.bandWidth - 1.0);
           return Gray(h.page, near[0], near[1]) + 4.0 < Gray(h.page, far[0], far[1]);
         }
         return false;
       }},
      {HardKind::kThinMargin, "a thin light margin inside the paper's edge",
       [](const HardPage& h) {
         const auto m = AcrossSide(h.paper, 0, 0.5, -0.5 * h.recipe.border);
         return h.recipe.border >= 2.0 && h.recipe.border <= 7.0 &&
                std::abs(Gray(h.page, m[0], m[1]) - h.recipe.paperWhite) < 12.0;
       }},
      {HardKind::kLightSide, "the picture a few levels below the lid at one side",
       [](const HardPage& h) {
         const auto p = AcrossSide(h.paper, h.recipe.lightSide, 0.5, -2.5);
         return std::abs(Gray(h.page, p[0], p[1]) - (h.recipe.lidLevel - h.recipe.lightContrast)) <
                6.0;
       }},
  };
  for (const Row& row : rows) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      HardPageRecipe recipe = MakeHardPageRecipe(row.kind, seed, 900, 700);
      recipe.noise = 0.0;
      if (row.kind == HardKind::kRounded) recipe.cornerRadius = 20.0;
      EXPECT_TRUE(row.shows(GenerateHardPage(recipe)))
          << HardKindName(row.kind) << " seed " << seed << ": " << row.what;
    }
  }
}

TEST(HardPages, RefusesRecipesItCannotDraw) {
  HardPageRecipe recipe = MakeHardPageRecipe(HardKind::kPlain, 1, 800, 600);
  HardPageRecipe bad = recipe;
  bad.width = 10;
  EXPECT_THROW(GenerateHardPage(bad), std::invalid_argument);
  bad = recipe;
  bad.angleDegrees = std::nan("");
  EXPECT_THROW(GenerateHardPage(bad), std::invalid_argument);
  bad = recipe;
  bad.border = recipe.paperWidth;
  EXPECT_THROW(GenerateHardPage(bad), std::invalid_argument);
  bad = recipe;
  bad.centerX = -5000.0;  // nothing of the paper left on the page
  EXPECT_THROW(GenerateHardPage(bad), std::invalid_argument);
}

}  // namespace
}  // namespace Synth
