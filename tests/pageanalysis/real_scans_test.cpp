// The real development scans, when their folder is there: every print within
// 10 px after refinement and never more than 2 px worse than the module, and
// a white border's picture edge found within 3 px.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/accuracy/module_detector.h"
#include "app/accuracy/page_io.h"
#include "app/accuracy/real_scans.h"

namespace Accuracy {
namespace {

std::string RealScansFolder() {
  const char* set = std::getenv("FRINGE_REALSCANS");
  return set != nullptr ? set : FRINGE_REALSCANS_DEFAULT;
}

TEST(RealScans, EveryPrintFoundAndNeverWorseThanTheModule) {
  const std::filesystem::path truth = std::filesystem::path(RealScansFolder()) / "truth.json";
  if (!std::filesystem::exists(truth)) GTEST_SKIP() << "no real scans at " << truth;
  StartImageLibrary("real_scans_test");
  ModuleDetector detector(FRINGE_TEST_MODULE);
  const auto outcomes = RunRealScans(detector, ReadRealScans(truth.string()), {});
  ASSERT_FALSE(outcomes.empty());
  for (const PageOutcome& o : outcomes) {
    EXPECT_TRUE(o.refined.found) << o.name << ": " << o.refined.maxCornerError << " px";
    if (o.raw.reported) {
      EXPECT_LE(o.refined.maxCornerError, o.raw.maxCornerError + 2.0) << o.name;
    }
    if (o.bordered) {
      EXPECT_TRUE(o.margin) << o.name << ": the white border's picture edge not found";
      EXPECT_LE(o.pictureError.value_or(1e9), kPictureLimit) << o.name;
    }
  }
}

}  // namespace
}  // namespace Accuracy
