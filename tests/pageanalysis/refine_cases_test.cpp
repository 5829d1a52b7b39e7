// Each hard case of the page set, through the module's analysis, page
// preparation and refinement: found within a couple of pixels, never worse
// than the module, with the page effect recognised for what it is; a box the
// module put around part of a faint photo grown to the whole; blank pages
// kept blank. (A false photo the module claims on a blank page is overridden
// in the table of command-line cases, row false_photo_overridden.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/accuracy/memory_detector.h"
#include "app/accuracy/page_cases.h"
#include "app/accuracy/run.h"
#include "pageanalysis/pipeline.h"

namespace Accuracy {
namespace {

using Synth::HardKind;

struct Outcome {
  PageCase page;
  Synth::HardPageRecipe recipe;
  PageAnalysis::PipelineResult result;
  Score raw, refined;
};

Synth::HardPageRecipe Recipe(HardKind kind, uint32_t seed) {
  return Synth::MakeHardPageRecipe(kind, seed, 1200, 900);
}

// Answers with a fixed outline, as a module whose box took an inner edge would.
class FixedDetector : public PageAnalysis::Detector {
 public:
  explicit FixedDetector(PageAnalysis::ModuleAnswer answer) : answer_(answer) {}
  PageAnalysis::ModuleAnswer Detect(const PageAnalysis::PageImage&,
                                    const std::optional<PageAnalysis::FilterRect>&) override {
    return answer_;
  }

 private:
  PageAnalysis::ModuleAnswer answer_;
};

using FixedAnswer = std::function<PageAnalysis::ModuleAnswer(const Truth&)>;

// Through the module's own analysis, or with the answer `fixed` gives.
Outcome RunPage(const Synth::HardPageRecipe& recipe, const FixedAnswer& fixed = {}) {
  Outcome o;
  o.recipe = recipe;
  o.page = GeneratedCase(o.recipe);
  MemoryDetector module;
  std::optional<FixedDetector> given;
  if (fixed) given.emplace(fixed(o.page.truth));
  PageAnalysis::Detector& detector = given ? static_cast<PageAnalysis::Detector&>(*given) : module;
  o.result = PageAnalysis::DetectAndRefine(detector, o.page.page.View());
  o.raw = ScoreAnswer(o.page.truth, RawAnswerOf(o.result.raw));
  o.refined = ScoreAnswer(o.page.truth, RefinedAnswerOf(o.result.refined));
  return o;
}

// The part of the truth's outline from 0.7 to 1 along its top and bottom.
PageAnalysis::ModuleAnswer PartOf(const Truth& truth) {
  const PageAnalysis::Quad& q = truth.corners;
  PageAnalysis::ModuleAnswer a;
  a.corners = {q[0] + (q[1] - q[0]) * 0.7, q[1], q[2], q[3] + (q[2] - q[3]) * 0.7};
  for (auto& p : a.corners) p = {std::round(p.x), std::round(p.y)};
  a.angle = PageAnalysis::OutlineAngleDegrees(a.corners);
  a.confidence = 255;
  return a;
}

bool Prepared(const Outcome& o, const std::string& kind) {
  return std::any_of(o.result.preparations.begin(), o.result.preparations.end(),
                     [&](const PageAnalysis::Preparation& p) { return p.kind == kind; });
}

// Every corner within `limit` px of the paper's true corner.
void ExpectFound(const Outcome& o, double limit = 2.0) {
  EXPECT_NE(o.result.refined.status, PageAnalysis::RefineStatus::kNoPhoto) << o.page.name;
  EXPECT_TRUE(o.refined.found) << o.page.name;
  EXPECT_LE(o.refined.maxCornerError, limit) << o.page.name << ": " << o.result.refined.reason;
}

std::string KindTestName(const ::testing::TestParamInfo<HardKind>& kind) {
  std::string name(Synth::HardKindName(kind.param));
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class EveryPhotoKind : public ::testing::TestWithParam<HardKind> {};

// Kinds modelled on real scans: rounded corners, real shadow profiles, thin
// margins and 4:2:0 chroma leave a few pixels more than the clean kinds.
bool RealScanKind(HardKind kind) {
  return static_cast<int>(kind) >= static_cast<int>(HardKind::kRounded);
}

TEST_P(EveryPhotoKind, FoundAndNeverWorseThanTheModule) {
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    const Outcome o = RunPage(Recipe(GetParam(), seed));
    const bool real = RealScanKind(GetParam());
    ExpectFound(o, real ? 5.0 : 2.0);
    // The refined angle follows the paper, whatever the module's half-degree vote said.
    EXPECT_LT(o.refined.angleError, real ? 0.15 : 0.1) << o.page.name;
    if (o.raw.reported) {
      EXPECT_LE(o.refined.maxCornerError, o.raw.maxCornerError + 2.0)
          << o.page.name << ": " << o.result.refined.reason;
    }
  }
}

// Every kind with a photo: a new kind joins by itself.
std::vector<HardKind> PhotoKinds() {
  std::vector<HardKind> kinds;
  for (int k = 0; k < static_cast<int>(HardKind::kCount); ++k) {
    if (static_cast<HardKind>(k) != HardKind::kBlank) kinds.push_back(static_cast<HardKind>(k));
  }
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(HardPages, EveryPhotoKind, ::testing::ValuesIn(PhotoKinds()),
                         KindTestName);

// One generated page each: how the page effect is recognised.
struct Case {
  const char* what;
  Synth::HardPageRecipe recipe;
  double limit;  // px, on every refined corner; 0: no photo may be reported
  std::function<void(const Outcome&)> check;
  FixedAnswer fixed = nullptr;  // the module's answer, when not its own analysis
};

TEST(RefineCases, EachPageEffectRecognised) {
  const auto picture = [](const Outcome& o) {
    ASSERT_TRUE(o.result.refined.margin);
    const Synth::HardPage hard = Synth::GenerateHardPage(o.recipe);
    for (size_t k = 0; k < 4; ++k) {
      const PageAnalysis::Vec2 p = o.result.refined.picture[k];
      EXPECT_NEAR(p.x + 0.5, hard.picture[k][0], 2.0) << "corner " << k;
      EXPECT_NEAR(p.y + 0.5, hard.picture[k][1], 2.0) << "corner " << k;
    }
  };
  const auto grown = [](const Outcome& o) {
    EXPECT_FALSE(o.raw.found);
    EXPECT_EQ(o.result.refined.status, PageAnalysis::RefineStatus::kRefined);
    EXPECT_EQ(o.result.raw.corners, PartOf(o.page.truth).corners);  // passed on untouched
  };
  const auto noPhoto = [](const Outcome& o) {
    EXPECT_EQ(o.result.refined.status, PageAnalysis::RefineStatus::kNoPhoto);
  };
  Synth::HardPageRecipe sheared = Recipe(HardKind::kSheared, 4);
  sheared.shearDegrees = 0.2;
  sheared.paperHeight = 700.0;
  sheared.centerY = 450.0;
  const std::vector<Case> cases = {
      // The module's corners sit on the band's outer side; the refined ones on the paper.
      {"a shadow band is left outside", Recipe(HardKind::kShadowBand, 3), 1.5,
       [](const Outcome& o) {
         const auto& sides = o.result.refined.sides;
         EXPECT_TRUE(std::any_of(sides.begin(), sides.end(), [](const auto& s) { return s.band; }));
         EXPECT_GT(o.raw.maxCornerError, 4.0);
       }},
      {"a white margin gives paper and picture", Recipe(HardKind::kWhiteBorder, 1), 2.0, picture},
      {"a white margin gives paper and picture", Recipe(HardKind::kWhiteBorder, 2), 2.0, picture},
      {"a white margin gives paper and picture", Recipe(HardKind::kWhiteBorder, 3), 2.0, picture},
      // A band outside the top shows as one only once more of the margin is in view.
      {"a margin deeper than the first look, behind a band",
       Synth::MakeHardPageRecipe(HardKind::kWhiteBorder, 8360, 1500, 2000), 2.0, picture},
      // Left and right sides turn 0.2 degrees further than top and bottom.
      {"a sheet that is not rectangular is followed", sheared, 1.0,
       [](const Outcome& o) {
         const auto& q = o.result.refined.outline;
         const double top = std::atan2(q[1].y - q[0].y, q[1].x - q[0].x);
         const double left = std::atan2(q[0].x - q[3].x, q[3].y - q[0].y);
         EXPECT_NEAR(std::abs((left - top) * 180.0 / std::numbers::pi), 0.2, 0.05);
       }},
      // The module takes the strip for the photo; run again without it, its
      // answer lies on the photo in the page's coordinates, inside the rectangle.
      {"a bed strip is left out of the filter rectangle", Recipe(HardKind::kBedStrip, 1), 2.0,
       [](const Outcome& o) {
         EXPECT_FALSE(o.raw.found);
         EXPECT_TRUE(Prepared(o, "bed-strip"));
         ASSERT_TRUE(o.result.filterRect && o.result.prepared);
         EXPECT_TRUE(ScoreAnswer(o.page.truth, RawAnswerOf(*o.result.prepared)).found);
         const PageAnalysis::FilterRect& rect = *o.result.filterRect;
         for (const auto& corner : o.result.prepared->corners) {
           EXPECT_TRUE(corner.y >= rect[0] && corner.x >= rect[1] && corner.y < rect[2] &&
                       corner.x < rect[3]);
         }
       }},
      {"heavy noise is smoothed for the module", Recipe(HardKind::kHeavyNoise, 1), 2.0,
       [](const Outcome& o) { EXPECT_TRUE(Prepared(o, "smooth-noise")); }},
      {"paper off the page ends at the page edge", Recipe(HardKind::kOffPage, 2), 2.0,
       [](const Outcome& o) {
         const auto& sides = o.result.refined.sides;
         EXPECT_TRUE(std::any_of(sides.begin(), sides.end(), [](const auto& s) {
           return s.status == PageAnalysis::SideStatus::kPageEdge;
         }));
       }},
      // The module's box around part of a faint photo: refinement starts again
      // from the photo's whole extent on the lid.
      {"a partial box grows to the whole faint photo", Recipe(HardKind::kLowContrast, 1), 2.0,
       grown, PartOf},
      {"a partial box grows to the whole faint photo", Recipe(HardKind::kLowContrast, 2), 2.0,
       grown, PartOf},
      {"a partial box grows to the whole faint photo", Recipe(HardKind::kLowContrast, 3), 2.0,
       grown, PartOf},
      {"a blank page has no photo", Recipe(HardKind::kBlank, 1), 0.0, noPhoto},
      {"a blank page has no photo", Recipe(HardKind::kBlank, 2), 0.0, noPhoto},
      {"a blank page has no photo", Recipe(HardKind::kBlank, 3), 0.0, noPhoto},
      {"a blank page has no photo", Recipe(HardKind::kBlank, 4), 0.0, noPhoto},
  };
  for (const Case& c : cases) {
    const Outcome o = RunPage(c.recipe, c.fixed);
    SCOPED_TRACE(std::string(c.what) + ": " + o.page.name + ": " + o.result.refined.reason);
    if (c.limit > 0.0) {
      ExpectFound(o, c.limit);
    } else {
      EXPECT_FALSE(o.refined.reported);
    }
    c.check(o);
  }
}

}  // namespace
}  // namespace Accuracy
