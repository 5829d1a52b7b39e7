// Page preparation: bed strips found on every edge and nowhere else, the
// page's noise and lid measured, the prepared copy made only when needed.
#include "pageanalysis/page_prep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "synth/hard_pages.h"

namespace PageAnalysis {
namespace {

PageImage ViewOf(const Synth::Page& page) {
  return {page.width,         page.height,
          page.channels,      page.channels,
          page.pixels.data(), static_cast<std::ptrdiff_t>(page.width) * page.channels};
}

TEST(PagePrep, FindsABedStripOnEachEdge) {
  for (int edge = 0; edge < 4; ++edge) {
    Synth::HardPageRecipe recipe =
        Synth::MakeHardPageRecipe(Synth::HardKind::kBedStrip, 7, 1000, 760);
    recipe.bedStripSide = edge;
    recipe.bedStripWidth = 33.0;
    const Synth::HardPage hard = Synth::GenerateHardPage(recipe);
    const PageSurvey survey = SurveyPage(ViewOf(hard.page));
    for (int e = 0; e < 4; ++e) {
      if (e == edge) {
        // The whole strip and its soft edge, and not much of the lid.
        EXPECT_GE(survey.bedStrip[static_cast<size_t>(e)], 34) << "edge " << e;
        EXPECT_LE(survey.bedStrip[static_cast<size_t>(e)], 40) << "edge " << e;
      } else {
        EXPECT_EQ(survey.bedStrip[static_cast<size_t>(e)], 0) << "edge " << e;
      }
    }
    const PreparedPage prepared = PreparePage(ViewOf(hard.page));
    ASSERT_TRUE(prepared.filterRect);
    ASSERT_EQ(prepared.steps.size(), 1u);
    EXPECT_EQ(prepared.steps[0].kind, "bed-strip");
    EXPECT_EQ(prepared.pixels, nullptr);  // a filter rectangle needs no copy
    const FilterRect& r = *prepared.filterRect;
    const int cut = survey.bedStrip[static_cast<size_t>(edge)];
    const FilterRect expected{edge == 0 ? cut : 0, edge == 3 ? cut : 0, edge == 2 ? 760 - cut : 760,
                              edge == 1 ? 1000 - cut : 1000};
    EXPECT_EQ(r, expected);
  }
}

TEST(PagePrep, NoStripWhereThereIsNone) {
  // A photo over the page's edge, a lid shadow along the top, a dark photo: none is a bed strip.
  const Synth::HardKind kinds[] = {Synth::HardKind::kOffPage, Synth::HardKind::kUnevenLid,
                                   Synth::HardKind::kDarkPhoto, Synth::HardKind::kPlain};
  for (const auto kind : kinds) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      const Synth::HardPage hard =
          Synth::GenerateHardPage(Synth::MakeHardPageRecipe(kind, seed, 900, 700));
      const PreparedPage prepared = PreparePage(ViewOf(hard.page));
      EXPECT_FALSE(prepared.filterRect) << Synth::HardKindName(kind) << " " << seed;
      EXPECT_TRUE(prepared.steps.empty()) << Synth::HardKindName(kind) << " " << seed;
      EXPECT_EQ(prepared.view.pixels, hard.page.pixels.data());
    }
  }
}

TEST(PagePrep, MeasuresNoiseAndSmoothsOnlyHeavyNoise) {
  Synth::HardPageRecipe recipe =
      Synth::MakeHardPageRecipe(Synth::HardKind::kHeavyNoise, 2, 900, 700);
  recipe.color = false;
  recipe.noise = 14.0;
  recipe.lidLevel = 200.0;  // clear of 255, where noise would be clipped
  const Synth::HardPage noisy = Synth::GenerateHardPage(recipe);
  const PageSurvey survey = SurveyPage(ViewOf(noisy.page));
  EXPECT_NEAR(survey.noise, 14.0, 3.0);
  PreparedPage prepared = PreparePage(ViewOf(noisy.page));
  ASSERT_EQ(prepared.steps.size(), 1u);
  EXPECT_EQ(prepared.steps[0].kind, "smooth-noise");
  ASSERT_NE(prepared.pixels, nullptr);
  EXPECT_EQ(prepared.view.pixels, prepared.pixels.get());
  // The copy is calmer, the page itself untouched.
  EXPECT_LT(SurveyPage(prepared.view).noise, 0.5 * survey.noise);
  EXPECT_EQ(noisy.page.pixels, Synth::GenerateHardPage(recipe).page.pixels);

  recipe.noise = 2.0;
  const Synth::HardPage quiet = Synth::GenerateHardPage(recipe);
  EXPECT_NEAR(SurveyPage(ViewOf(quiet.page)).noise, 2.0, 1.0);
  EXPECT_TRUE(PreparePage(ViewOf(quiet.page)).steps.empty());
}

TEST(PagePrep, ColourNoiseCountsThreeTimesAgainstTheModule) {
  // The same gray-level noise: harmless on a gray page, smoothed on a colour one.
  Synth::HardPageRecipe recipe = Synth::MakeHardPageRecipe(Synth::HardKind::kPlain, 4, 800, 600);
  recipe.noise = 7.0;
  recipe.color = false;
  EXPECT_TRUE(PreparePage(ViewOf(Synth::GenerateHardPage(recipe).page)).steps.empty());
  recipe.color = true;
  const PreparedPage colour = PreparePage(ViewOf(Synth::GenerateHardPage(recipe).page));
  ASSERT_EQ(colour.steps.size(), 1u);
  EXPECT_EQ(colour.steps[0].kind, "smooth-noise");
}

TEST(PagePrep, EstimatesTheLidAndLevelsADarkOne) {
  Synth::HardPageRecipe recipe = Synth::MakeHardPageRecipe(Synth::HardKind::kGreyLid, 3, 900, 700);
  recipe.lidLevel = 120.0;
  recipe.color = false;
  const Synth::HardPage hard = Synth::GenerateHardPage(recipe);
  const PageSurvey survey = SurveyPage(ViewOf(hard.page));
  EXPECT_NEAR(survey.lidLevel, 120.0, 4.0);
  EXPECT_LT(survey.lidSpread, 10.0);
  const PreparedPage prepared = PreparePage(ViewOf(hard.page));
  ASSERT_EQ(prepared.steps.size(), 1u);
  EXPECT_EQ(prepared.steps[0].kind, "level-lid");
  EXPECT_NEAR(SurveyPage(prepared.view).lidLevel, 245.0, 5.0);

  // The same page with an alpha byte after each pixel levels to the same copy.
  ASSERT_EQ(hard.page.channels, 1);
  std::vector<uint8_t> withAlpha;
  for (const uint8_t v : hard.page.pixels) withAlpha.insert(withAlpha.end(), {v, 255});
  const PreparedPage fromAlpha = PreparePage(PageImage{900, 700, 1, 2, withAlpha.data(), 1800});
  ASSERT_EQ(fromAlpha.steps.size(), 1u);
  EXPECT_TRUE(
      std::equal(prepared.view.pixels, prepared.view.pixels + 900 * 700, fromAlpha.view.pixels));

  recipe.lidLevel = 200.0;  // grey, but bright enough for the module
  EXPECT_TRUE(PreparePage(ViewOf(Synth::GenerateHardPage(recipe).page)).steps.empty());
}

TEST(PagePrep, LevelsAStronglyUnevenLid) {
  Synth::HardPageRecipe recipe =
      Synth::MakeHardPageRecipe(Synth::HardKind::kUnevenLid, 5, 900, 700);
  recipe.lidUnevenness = 0.45;
  recipe.hingeShadow = 0.0;
  const Synth::HardPage hard = Synth::GenerateHardPage(recipe);
  const PageSurvey before = SurveyPage(ViewOf(hard.page));
  ASSERT_TRUE(NeedsLevelling(before.lidLevel, before.lidSpread));
  const PreparedPage prepared = PreparePage(ViewOf(hard.page));
  ASSERT_FALSE(prepared.steps.empty());
  EXPECT_EQ(prepared.steps.back().kind, "level-lid");
  EXPECT_LT(SurveyPage(prepared.view).lidSpread, 0.5 * before.lidSpread);
}

// A gray page's blocks are counted on the bytes' own scale; the same page as
// RGB, or with an alpha byte after each pixel, is counted as channel sums.
// All three give the same lid, whatever the block's size.
TEST(PagePrep, GrayAndColourCopiesOfAPageGiveTheSameLid) {
  struct Row {
    Synth::HardKind kind;
    int block;
  };
  const Row rows[] = {{Synth::HardKind::kPlain, 16},
                      {Synth::HardKind::kHeavyNoise, 16},
                      {Synth::HardKind::kUnevenLid, 17},
                      {Synth::HardKind::kDarkPhoto, 5},
                      {Synth::HardKind::kWhiteBorder, 33}};
  for (const Row& row : rows) {
    Synth::HardPageRecipe recipe = Synth::MakeHardPageRecipe(row.kind, 4, 600, 450);
    recipe.color = false;
    const Synth::Page gray = Synth::GenerateHardPage(recipe).page;
    std::vector<uint8_t> rgb, alpha;
    for (const uint8_t v : gray.pixels) {
      rgb.insert(rgb.end(), {v, v, v});
      alpha.insert(alpha.end(), {v, 0});
    }
    LidTuning tuning;
    tuning.block = row.block;
    const LidEstimate expected = EstimateLid(ViewOf(gray), tuning);
    ASSERT_GT(expected.level, 0.0) << Synth::HardKindName(row.kind);
    for (const PageImage& copy : {PageImage{600, 450, 3, 3, rgb.data(), 1800},
                                  PageImage{600, 450, 1, 2, alpha.data(), 1200}}) {
      const LidEstimate lid = EstimateLid(copy, tuning);
      const auto where = std::string(Synth::HardKindName(row.kind)) + " block " +
                         std::to_string(row.block) + " pixel bytes " +
                         std::to_string(copy.pixelBytes);
      EXPECT_EQ(lid.level, expected.level) << where;
      EXPECT_EQ(lid.noise, expected.noise) << where;
      EXPECT_EQ(lid.residual, expected.residual) << where;
      EXPECT_EQ(lid.surface, expected.surface) << where;
    }
  }
}

}  // namespace
}  // namespace PageAnalysis
