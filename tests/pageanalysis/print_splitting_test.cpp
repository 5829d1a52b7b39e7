// Every print on generated multi-print pages, kind by hard kind, through the
// real module; and the order the prints are listed in.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

#include "app/accuracy/module_detector.h"
#include "app/accuracy/multi_report.h"
#include "pageanalysis/print_finder.h"
#include "synth/multi_print_page.h"

namespace Accuracy {
namespace {

// Each hard kind over two pages: how many pages get the right count, how
// many prints are found within 10 px, and how many prints are reported that
// are not there.
struct KindRow {
  Synth::MultiKind kind;
  int rightPages;     // at least this many of the two with the right count
  double foundShare;  // at least this share of the prints found
  int extra;          // at most this many reported prints not there
  uint32_t seed = 1;  // of the first of the two pages
};

// Named by its kind in test listings, instead of by its bytes.
void PrintTo(const KindRow& row, std::ostream* os) {
  *os << Synth::MultiKindName(row.kind);
}

// The shares are what the finder reaches today on these pages, as a floor
// against regressions; the targets themselves are measured by fringe-accuracy.
// One ctest entry per kind, so that the kinds run side by side.
class PrintSplitting : public ::testing::TestWithParam<KindRow> {};

TEST_P(PrintSplitting, HardKindOverTwoPages) {
  const KindRow& row = GetParam();
  ModuleDetector detector(FRINGE_TEST_MODULE);
  int right = 0, prints = 0, found = 0, extra = 0;
  for (uint32_t seed = row.seed; seed <= row.seed + 1; ++seed) {
    const MultiOutcome o =
        RunMultiCase(detector, GeneratedMultiCase(Synth::MakeMultiPrintRecipe(row.kind, seed)), {});
    std::printf("%s\n", MultiPageLine(o).c_str());
    right += o.refined.rightCount ? 1 : 0;
    prints += o.cleanPrints;
    found += o.refined.found;
    extra += o.refined.extra;
  }
  EXPECT_GE(right, row.rightPages);
  EXPECT_GE(found, row.foundShare * prints);
  EXPECT_LE(extra, row.extra);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrintSplitting,
                         ::testing::Values(KindRow{Synth::MultiKind::kTightGap, 2, 1.0, 0},
                                           KindRow{Synth::MultiKind::kShadowGap, 2, 0.9, 0},
                                           KindRow{Synth::MultiKind::kWhiteBorder, 2, 1.0, 0},
                                           KindRow{Synth::MultiKind::kGrid, 2, 1.0, 0},
                                           KindRow{Synth::MultiKind::kTones, 2, 1.0, 0},
                                           KindRow{Synth::MultiKind::kSizes, 2, 1.0, 0},
                                           KindRow{Synth::MultiKind::kOverlap, 2, 0.8, 0},
                                           KindRow{Synth::MultiKind::kDust, 2, 0.85, 0},
                                           KindRow{Synth::MultiKind::kTurned, 2, 0.75, 0},
                                           KindRow{Synth::MultiKind::kBedStrip, 2, 0.85, 0},
                                           KindRow{Synth::MultiKind::kBlank, 2, 1.0, 0},
                                           // Lid shading beside a faint white border.
                                           KindRow{Synth::MultiKind::kLid, 2, 1.0, 0, 15847},
                                           // A side a shadow band's width inside the
                                           // module's confirms the module's outline.
                                           KindRow{Synth::MultiKind::kShadowGap, 2, 1.0, 0, 15864}),
                         [](const ::testing::TestParamInfo<KindRow>& kind) {
                           std::string name(Synth::MultiKindName(kind.param.kind));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           // A row of chosen pages is told apart by them.
                           if (kind.param.seed != 1) name += "_" + std::to_string(kind.param.seed);
                           return name;
                         });

TEST(ReadingOrder, RowsTopToBottomThenLeftToRight) {
  const auto box = [](double x, double y) {
    return PageAnalysis::Quad{PageAnalysis::Vec2{x, y}, PageAnalysis::Vec2{x + 100, y},
                              PageAnalysis::Vec2{x + 100, y + 80}, PageAnalysis::Vec2{x, y + 80}};
  };
  struct Row {
    std::vector<PageAnalysis::Quad> outlines;
    std::vector<size_t> order;
  };
  const std::vector<Row> rows = {
      // A 2 x 2 grid listed out of order; the right column sits a little higher.
      {{box(300, 310), box(0, 0), box(300, -20), box(0, 300)}, {1, 2, 3, 0}},
      // One column.
      {{box(0, 400), box(0, 200), box(0, 0)}, {2, 1, 0}},
      // One row, centres at different heights within it.
      {{box(500, 15), box(0, 0), box(250, -15)}, {1, 2, 0}},
  };
  for (const Row& row : rows) EXPECT_EQ(PageAnalysis::ReadingOrder(row.outlines), row.order);
}

}  // namespace
}  // namespace Accuracy
