// Every print on generated multi-print pages, kind by hard kind, through the
// real module; and the order the prints are listed in.
#include <gtest/gtest.h>

#include "accuracy/module_detector.h"
#include "accuracy/multi_report.h"
#include "refine/print_finder.h"
#include "synth/multi_print_page.h"

namespace Accuracy {
namespace {

// One hard page: the kind of difficulty and the seed that fixes its layout, so a failing row can
// be regenerated exactly.
struct SplitCase {
  Synth::MultiKind kind;
  uint32_t seed;
};

class PrintSplitting : public ::testing::TestWithParam<SplitCase> {};

// Runs detection and refinement over the whole generated page, and the summary line of the outcome
// rides along with every failure below.
TEST_P(PrintSplitting, EveryPrintOnceAndNothingElse) {
  const SplitCase& c = GetParam();
  ModuleDetector detector(FRINGE_TEST_MODULE);
  const MultiCase page = GeneratedMultiCase(Synth::MakeMultiPrintRecipe(c.kind, c.seed));
  const MultiOutcome o = RunMultiCase(detector, page, {});
  SCOPED_TRACE(MultiPageLine(o));
  // The three checks together allow no misses and no extras. A correct total alone could hide one
  // missed print balanced by one spurious region.
  EXPECT_TRUE(o.refined.rightCount);
  EXPECT_EQ(o.refined.found, o.cleanPrints);
  EXPECT_EQ(o.refined.extra, 0);
}

INSTANTIATE_TEST_SUITE_P(HardKinds, PrintSplitting,
                         ::testing::Values(SplitCase{Synth::MultiKind::kTightGap, 2},
                                           SplitCase{Synth::MultiKind::kShadowGap, 3},
                                           SplitCase{Synth::MultiKind::kWhiteBorder, 4},
                                           SplitCase{Synth::MultiKind::kOverlap, 5},
                                           SplitCase{Synth::MultiKind::kDust, 6},
                                           SplitCase{Synth::MultiKind::kTurned, 7},
                                           SplitCase{Synth::MultiKind::kBlank, 8}),
                         [](const auto& row) {
                           // Test names may hold only letters, digits and underscores, so hyphens
                           // in the kind's name become underscores.
                           std::string name(Synth::MultiKindName(row.param.kind));
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// On an overlap page the overlapping prints should come back as a single region, so exactly one
// print carries the flag, and a count of zero or two fails.
TEST(PrintSplitting, OverlappingPrintsAreOneRegionMarkedOnce) {
  ModuleDetector detector(FRINGE_TEST_MODULE);
  const MultiCase page =
      GeneratedMultiCase(Synth::MakeMultiPrintRecipe(Synth::MultiKind::kOverlap, 11));
  const Refine::PagePrints found =
      Refine::FindPrints(detector, page.page.View(), detector.Detect(page.page.View(), {}));
  int marked = 0;
  for (const auto& p : found.prints) marked += p.overlapping ? 1 : 0;
  EXPECT_EQ(marked, 1);
}

TEST(ReadingOrder, RowsTopToBottomThenLeftToRight) {
  // Builds an axis-aligned 100 by 80 outline with its corner at (x, y).
  const auto box = [](double x, double y) {
    return Refine::Quad{Refine::Vec2{x, y}, Refine::Vec2{x + 100, y}, Refine::Vec2{x + 100, y + 80},
                        Refine::Vec2{x, y + 80}};
  };
  struct Row {
    std::vector<Refine::Quad> outlines;
    std::vector<size_t> order;
  };
  // Each row lists outlines and the indices expected back. In the first, boxes 1 at (0,0) and 2 at
  // (300,-20) form the top row, read left to right, then 3 at (0,300) and 0 at (300,310); the 20
  // and 10 pixel offsets must not split a row.
  const std::vector<Row> rows = {
      // A 2 x 2 grid listed out of order; the right column sits a little higher.
      {{box(300, 310), box(0, 0), box(300, -20), box(0, 300)}, {1, 2, 3, 0}},
      // One column.
      {{box(0, 400), box(0, 200), box(0, 0)}, {2, 1, 0}},
      // One row, centres at different heights within it.
      {{box(500, 15), box(0, 0), box(250, -15)}, {1, 2, 0}},
  };
  // In the third row, boxes whose heights differ by up to 30 pixels still read as one row, left to
  // right: 1 at x 0, 2 at 250, 0 at 500.
  for (const Row& row : rows) EXPECT_EQ(Refine::ReadingOrder(row.outlines), row.order);
}

// Generation must be deterministic: one recipe used twice gives identical pixels, the sizes kind
// yields at least two prints and as many as its recipe lists, and a blank page yields none.
TEST(MultiPrintPages, SameRecipeSamePageAndTruthPerPrint) {
  const auto recipe = Synth::MakeMultiPrintRecipe(Synth::MultiKind::kSizes, 9);
  const Synth::MultiPrintPage a = Synth::GenerateMultiPrintPage(recipe);
  const Synth::MultiPrintPage b = Synth::GenerateMultiPrintPage(recipe);
  EXPECT_EQ(a.page.pixels, b.page.pixels);
  EXPECT_GE(a.prints.size(), 2U);
  EXPECT_EQ(a.prints.size(), recipe.prints.size());
  EXPECT_TRUE(
      Synth::GenerateMultiPrintPage(Synth::MakeMultiPrintRecipe(Synth::MultiKind::kBlank, 9))
          .prints.empty());
}

}  // namespace
}  // namespace Accuracy
