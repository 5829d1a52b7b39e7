// Detect, the convenience the command-line tools use, over the built module:
// a page too large for the host is refused before any run. Its answers are
// pinned by the tool's command-line table and its reference outputs (gray,
// RGB and alpha pages, several prints on a page each in its own rectangle).
#include "standin/detect.h"
#include "tests/e2e/e2e_support.h"

namespace {

using DetectModule = E2E::ModuleTest;

TEST_F(DetectModule, PagesTheHostCannotTakeAreRefusedBeforeAnyRun) {
  std::vector<uint8_t> row(40000, 255);
  Standin::Detection detection = Standin::Detect(*module_, {40000, 1, 1, false, row.data(), 40000});
  EXPECT_NE(detection.error.find("at most 32767"), std::string::npos) << detection.error;
  EXPECT_EQ(detection.selectorResults, (std::array<int16_t, 6>{}));
  EXPECT_FALSE(detection.recordPresent);
}

}  // namespace
