// The print finder's order of work: the page surveyed while the module's
// whole-page answer is still being found, and the survey's reading shared out
// over the cores.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/accuracy/multi_cases.h"
#include "pageanalysis/print_finder.h"
#include "pageanalysis/side_by_side.h"

namespace PageAnalysis {
namespace {

// Answers "no photo" and counts its runs.
class CountingDetector : public Detector {
 public:
  ModuleAnswer Detect(const PageImage& /*page*/,
                      const std::optional<FilterRect>& /*rect*/) override {
    ++runs;
    return {};
  }
  int runs = 0;
};

TEST(FindPrints, AsksForTheWholeAnswerOnceBeforeAnyPrintRuns) {
  const Accuracy::MultiCase c = Accuracy::GeneratedMultiCase(
      Synth::MakeMultiPrintRecipe(Synth::MultiKind::kGrid, 1, 900, 640));
  for (const bool single : {false, true}) {
    CountingDetector detector;
    int asked = 0, runsBefore = -1;
    FinderOptions options;
    options.single = single;
    const PagePrints found = FindPrints(
        detector, c.page.View(),
        [&] {
          ++asked;
          runsBefore = detector.runs;
          return ModuleAnswer{};
        },
        options);
    EXPECT_EQ(asked, 1) << single;
    EXPECT_EQ(runsBefore, 0) << single;
    // The grid's prints each ran through the module after it: the order was tried.
    if (!single) {
      EXPECT_GT(detector.runs, 0);
    }
  }
}

TEST(SideBySide, EveryIndexAndRowOnceAndAFailureThrownBack) {
  for (const size_t count : {0U, 1U, 2U, 3U, 64U}) {
    std::vector<std::atomic<int>> calls(count);
    SideBySide(count, [&](size_t n) { ++calls[n]; });
    for (size_t n = 0; n < count; ++n) EXPECT_EQ(calls[n], 1) << n << " of " << count;
  }
  for (const int32_t rows : {0, 1, 5, 31, 32, 33, 4960}) {
    std::vector<std::atomic<int>> covered(static_cast<size_t>(rows));
    RowBandsSideBySide(rows, [&](int32_t first, int32_t last) {
      for (int32_t y = first; y < last; ++y) ++covered[static_cast<size_t>(y)];
    });
    for (int32_t y = 0; y < rows; ++y) EXPECT_EQ(covered[static_cast<size_t>(y)], 1) << y;
  }
  std::vector<std::atomic<int>> calls(64);
  EXPECT_THROW(SideBySide(calls.size(),
                          [&](size_t n) {
                            ++calls[n];
                            if (n == 5) throw std::runtime_error("index 5");
                          }),
               std::runtime_error);
  for (const auto& c : calls) EXPECT_LE(c, 1);
}

}  // namespace
}  // namespace PageAnalysis
