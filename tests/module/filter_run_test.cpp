// Whole filter runs through the entry function: what the filter asks of the
// host, what it publishes, and how a failure or a cancel carries through the
// selectors that follow.
#include <gtest/gtest.h>

#include <cstring>

#include "module/analysis/driver.h"
#include "module/core/service.h"
#include "module/filter/module_result.h"
#include "module/host/dispatcher.h"
#include "module/host/entry_point.h"
#include "module/host/four_char_code.h"
#include "module/host/rastrix_filter.h"
#include "synth/page_generator.h"
#include "tests/module/support/fake_host.h"
#include "tests/module/support/test_environment.h"

namespace {

using FringeTest::FakeHost;
using FringeTest::Proc;
using Vireo::FourCharCode;

// The analysis's answer when it runs outside the module on the same frame.
class Witness : public Project::AnalysisHost {
 public:
  // Never cancels, and ignores progress and result codes, so only the published record differs
  // between runs.
  bool TestAbort() override { return false; }
  void ReportProgress(int32_t /*done*/, int32_t /*total*/) override {}
  void SetResultCode(int16_t /*code*/) override {}
  void WriteFringeRecord(const Project::CornerQuad& corners, int16_t confidence) override {
    const Project::CornerQuad& c = corners;
    // Nine values: the v then h of each of the four corners, then the confidence. This is the
    // layout RecordValues returns.
    record = {c.corner[0].v, c.corner[0].h, c.corner[1].v, c.corner[1].h, c.corner[2].v,
              c.corner[2].h, c.corner[3].v, c.corner[3].h, confidence};
  }
  // Set only when the analysis gives up and writes the empty record.
  void WriteEmptyFringeRecord() override { failed = true; }
  std::vector<int16_t> record;
  bool failed = false;
};

class FilterRunTest : public ::testing::Test {
 protected:
  // Finish runs even when a test left a run open. After it, no handle may have been disposed of
  // twice.
  void TearDown() override {
    Call(Vireo::kSelectorFinish);
    EXPECT_EQ(host_.doubleDisposals, 0);
    Vireo::ReleaseServices();
  }

  int16_t Call(int16_t selector) {
    int16_t result = 77;
    ENTRYPOINT1(selector, &host_.record, &host_.dataSlot, &result);
    return result;
  }

  // parameters, prepare, start, continue, finish: each selector's result.
  std::vector<int16_t> Run() {
    std::vector<int16_t> results;
    // The results are in selector order, so index 3 is continue's answer.
    for (int16_t selector = 1; selector <= 5; ++selector) results.push_back(Call(selector));
    return results;
  }

  void LoadPage(const Synth::Page& page) {
    // The arguments are rows, columns and channels. The mode is 1 for one channel and 3 otherwise.
    host_.SetDocument(static_cast<int16_t>(page.height), static_cast<int16_t>(page.width),
                      static_cast<int16_t>(page.channels), page.channels == 1 ? 1 : 3);
    host_.Pixels() = page.pixels;
  }

  std::vector<int16_t> RecordValues() {
    int16_t values[9] = {};
    // Returns an empty vector when the host holds no fringe record, so comparing against nine
    // values fails plainly.
    if (!host_.FringeRecordValues(values)) return {};
    return {values, values + 9};
  }

  static Synth::Page PhotoPage(int width, int height, double angle) {
    Synth::PageRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    // The photo is placed and sized from fractions of the page size and turned by angle.
    recipe.photo = Synth::PhotoRecipe{width * 0.5, height * 0.5, width * 0.5, height * 0.45, angle};
    return Synth::GeneratePage(recipe);
  }

  FringeTest::AlertCapture alerts_;
  FakeHost host_;
};

const std::vector<int16_t> kAllSucceed = {0, 0, 0, 0, 0};

TEST_F(FilterRunTest, StartAsksForTheWholeAreaWithAllPlanesAndThenForNothing) {
  LoadPage(PhotoPage(120, 90, 0.0));
  host_.record.filterRect = {5, 6, 85, 116};
  // A single advance delivers the whole filter rectangle on all three planes, both in and out.
  ASSERT_EQ(Call(Vireo::kSelectorStart), 0);
  EXPECT_EQ(host_.advanceCalls, 1);
  EXPECT_EQ(host_.record.inLoPlane, 0);
  EXPECT_EQ(host_.record.inHiPlane, 2);
  EXPECT_EQ(host_.record.outLoPlane, 0);
  EXPECT_EQ(host_.record.outHiPlane, 2);
  EXPECT_EQ(host_.record.dataLayoutRequest, 1);
  EXPECT_EQ(host_.record.inputRate, 0x10000);
  EXPECT_EQ(host_.record.maskRate, 0x10000);
  // The frame delivered was the filter rectangle.
  EXPECT_EQ(host_.record.inRowBytes, 110 * 3);
  // Afterwards the filter asks for nothing more.
  const Vireo::HostRect empty{};
  // The rectangles are compared bytewise because they are plain host structs.
  EXPECT_EQ(std::memcmp(&host_.record.inRect, &empty, sizeof empty), 0);
  EXPECT_EQ(std::memcmp(&host_.record.outRect, &empty, sizeof empty), 0);
  EXPECT_EQ(std::memcmp(&host_.record.maskRect, &empty, sizeof empty), 0);
}

TEST_F(FilterRunTest, ACompleteRunPublishesWhatTheAnalysisFinds) {
  const Synth::Page page = PhotoPage(400, 300, 7.0);
  LoadPage(page);
  host_.record.filterRect = {50, 30, 300, 400};

  // The same frame analysed directly, starting from the module's last answer.
  const int width = 370;
  const int height = 250;
  std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 3);
  // The frame copy is 250 rows of 370 columns. Row y starts at source offset ((y + 50)·400 +
  // 30)·3, the rectangle's top-left corner in the 400-wide RGB page.
  for (int y = 0; y < height; ++y) {
    std::memcpy(&frame[static_cast<size_t>(y) * width * 3],
                &page.pixels[(static_cast<size_t>(y + 50) * 400 + 30) * 3],
                static_cast<size_t>(width) * 3);
  }
  std::vector<uint8_t> output = frame;
  Project::FrameView view;
  view.imageMode = 3;
  view.filterCase = 1;
  view.planes = 3;
  view.documentRows = 300;
  view.documentColumns = 400;
  // The view reads and writes the same rectangle in a tightly packed interleaved layout, as the
  // module's frame is expected to be.
  view.inRect = view.outRect = {50, 30, 300, 400};
  view.inData = frame.data();
  view.outData = output.data();
  view.inRowBytes = view.outRowBytes = width * 3;
  view.inColumnBytes = view.outColumnBytes = 3;
  Witness witness;
  Project::AnalysisResult expected = Project::ModuleAnalysisResult();
  Project::RunAnalysis(view, witness, expected);
  ASSERT_FALSE(witness.failed);
  ASSERT_EQ(expected.confidence, 255);

  EXPECT_EQ(Run(), kAllSucceed);
  EXPECT_EQ(RecordValues(), witness.record);
  ASSERT_EQ(host_.descriptor.size(), 10u);
  // The descriptor holds the angle, then the confidence, then the eight corner values in record
  // order.
  EXPECT_EQ(host_.descriptor[0].floatValue, expected.angle);
  EXPECT_EQ(host_.descriptor[1].integerValue, 255);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(host_.descriptor[2 + k].integerValue, witness.record[k]) << k;
  }
  // A complete analysis reports progress many times, more than 100 here.
  EXPECT_GT(host_.progress.size(), 100u);
  EXPECT_EQ(host_.LiveHandles(), 1u) << "only the descriptor the host collects";
  EXPECT_TRUE(alerts_.Lines().empty());
}

TEST_F(FilterRunTest, AHostThatDoesNotReportTheOutputColumnDistanceIsReadLikeTheInput) {
  const Synth::Page page = PhotoPage(400, 300, 7.0);
  LoadPage(page);
  ASSERT_EQ(Run(), kAllSucceed);
  int16_t reported[9];
  ASSERT_TRUE(host_.FringeRecordValues(reported));
  ASSERT_EQ(reported[8], 255);

  // Output is then read with the input's column distance. All nine values, confidence included,
  // must match the run that reported it.
  host_.reportsOutputColumns = false;
  ASSERT_EQ(Run(), kAllSucceed);
  int16_t unreported[9];
  ASSERT_TRUE(host_.FringeRecordValues(unreported));
  for (int k = 0; k < 9; ++k) EXPECT_EQ(unreported[k], reported[k]) << k;
}

TEST_F(FilterRunTest, AFailedAdvanceStateWritesTheFailureRecordAndNoDescriptor) {
  host_.SetDocument(480, 640, 3, 3);
  // No pixels are loaded: the first advance fails with -108. Start still answers 0, and only
  // continue reports the failure, as 1.
  host_.FailAt(Proc::kAdvanceState, 1, -108);
  EXPECT_EQ(Run(), (std::vector<int16_t>{0, 0, 0, 1, 0}));
  // The failure record is the whole 640 by 480 frame: corners (0,0), (0,639), (479,639), (479,0),
  // with confidence 0.
  EXPECT_EQ(RecordValues(), (std::vector<int16_t>{0, 0, 0, 639, 479, 639, 479, 0, 0}));
  EXPECT_TRUE(host_.descriptor.empty());
  // No progress was reported, because no analysis began.
  EXPECT_TRUE(host_.progress.empty());
}

TEST_F(FilterRunTest, AHostWithoutAdvanceStateGetsTheFailureRecord) {
  LoadPage(PhotoPage(120, 90, 0.0));
  int marker = 0;
  // If this stale pointer were read, the record would differ.
  host_.record.inData = &marker;  // left from some earlier call; never to be read
  host_.record.advanceState = nullptr;
  EXPECT_EQ(Call(Vireo::kSelectorStart), 0);
  // Whole-frame corners of the 120 by 90 page, confidence 0.
  EXPECT_EQ(RecordValues(), (std::vector<int16_t>{0, 0, 0, 119, 89, 119, 89, 0, 0}));
  EXPECT_EQ(Call(Vireo::kSelectorFinish), 0);
  EXPECT_TRUE(host_.descriptor.empty());
}

TEST_F(FilterRunTest, ACancelDuringTheAnalysisLeavesNoDescriptor) {
  LoadPage(PhotoPage(200, 150, 3.0));
  // The first abort query already cancels.
  host_.cancelFromCall = 1;
  EXPECT_EQ(Run(), (std::vector<int16_t>{0, 0, 0, 1, 0}));
  // A record is still written, though the descriptor is not.
  EXPECT_EQ(RecordValues().size(), 9u);
  EXPECT_TRUE(host_.descriptor.empty());
}

TEST_F(FilterRunTest, ACancelSeenAtContinueAfterACompleteAnalysis) {
  LoadPage(PhotoPage(200, 150, 3.0));
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  ASSERT_EQ(Call(Vireo::kSelectorPrepare), 0);
  ASSERT_EQ(Call(Vireo::kSelectorStart), 0);
  const std::vector<int16_t> found = RecordValues();
  ASSERT_EQ(found.size(), 9u);
  ASSERT_EQ(found.back(), 255);
  // The cancel falls after a full analysis with confidence 255, yet continue answers 1 and no
  // descriptor is published.
  host_.cancelFromCall = host_.abortCalls + 1;
  EXPECT_EQ(Call(Vireo::kSelectorContinue), 1);
  EXPECT_EQ(Call(Vireo::kSelectorFinish), 0);
  EXPECT_TRUE(host_.descriptor.empty());
}

TEST_F(FilterRunTest, AFailureCarriesIntoTheNextRunOfTheSameObject) {
  LoadPage(PhotoPage(200, 150, 3.0));
  ASSERT_EQ(Call(Vireo::kSelectorStart), 0);
  host_.cancelFromCall = host_.abortCalls + 1;
  // The failure code stays on the object, because no finish clears it.
  ASSERT_EQ(Call(Vireo::kSelectorContinue), 1);  // the run ends here, without finish
  host_.cancelFromCall = 0;

  // The next run of the object writes the failure record without analysing.
  EXPECT_EQ(Call(Vireo::kSelectorParameters), 0);
  EXPECT_EQ(Call(Vireo::kSelectorPrepare), 0);
  EXPECT_EQ(Call(Vireo::kSelectorStart), 0);
  // The advance count stays at 1: start wrote the failure record without asking for a frame.
  EXPECT_EQ(host_.advanceCalls, 1);
  EXPECT_EQ(RecordValues(), (std::vector<int16_t>{0, 0, 0, 199, 149, 199, 149, 0, 0}));
  EXPECT_EQ(Call(Vireo::kSelectorFinish), 0);
  EXPECT_TRUE(host_.descriptor.empty());

  // Finish cleared the code: a third run analyses again.
  EXPECT_EQ(Run(), kAllSucceed);
  EXPECT_EQ(host_.advanceCalls, 2);
  EXPECT_EQ(host_.descriptor.size(), 10u);
}

TEST_F(FilterRunTest, AFailingRecordStoreEndsTheRunWithTheHostsCode) {
  LoadPage(PhotoPage(200, 150, 3.0));
  host_.FailAt(Proc::kNewHandle, 1);
  // Start fails with the host's -108 and ends the object. Continue and finish then find none and
  // answer 0.
  EXPECT_EQ(Run(), (std::vector<int16_t>{0, 0, -108, 0, 0}));
  EXPECT_TRUE(host_.Records(FourCharCode("fRNG")).empty());
  EXPECT_TRUE(host_.descriptor.empty());
  EXPECT_TRUE(alerts_.Lines().empty());
}

TEST_F(FilterRunTest, TwoRunsLeaveExactlyOneRecord) {
  LoadPage(PhotoPage(200, 150, 3.0));
  EXPECT_EQ(Run(), kAllSucceed);
  EXPECT_EQ(Run(), kAllSucceed);
  // The second run replaces the first run's record rather than adding another.
  EXPECT_EQ(host_.Records(FourCharCode("fRNG")).size(), 1u);
}

TEST_F(FilterRunTest, AFlatPageKeepsThePreviousAngle) {
  LoadPage(PhotoPage(200, 150, 6.0));
  ASSERT_EQ(Run(), kAllSucceed);
  const double angle = host_.descriptor.at(0).floatValue;
  ASSERT_NE(angle, 0.0);

  Synth::PageRecipe blank;
  blank.width = 200;
  blank.height = 150;
  LoadPage(Synth::GeneratePage(blank));
  ASSERT_EQ(Run(), kAllSucceed);
  // With nothing found, the angle from the previous run is published again, with confidence 0.
  EXPECT_EQ(host_.descriptor.at(0).floatValue, angle);
  EXPECT_EQ(host_.descriptor.at(1).integerValue, 0);
}

// Stands in for the host's advance: reports success without filling any buffer.
int16_t DeliverNothing() {
  return 0;
}

TEST_F(FilterRunTest, AFrameDeliveredWithoutBuffersGetsTheFailureRecord) {
  LoadPage(PhotoPage(120, 90, 0.0));
  // Success without buffers still leads to the whole-frame failure record, and no alert is shown.
  host_.record.advanceState = &DeliverNothing;  // success, but no buffers
  EXPECT_EQ(Run(), kAllSucceed);
  EXPECT_EQ(RecordValues(), (std::vector<int16_t>{0, 0, 0, 119, 89, 119, 89, 0, 0}));
  EXPECT_TRUE(alerts_.Lines().empty());
}

TEST_F(FilterRunTest, AHostOfferingNothingButTheDocumentGetsClearAnswers) {
  host_.SetDocument(100, 100, 1, 1);
  // Only the document size, planes, mode and filter rectangle are set. Every host procedure and
  // the data slot are null.
  Vireo::FilterRecord bare{};
  bare.documentSize = host_.record.documentSize;
  bare.planes = 1;
  bare.imageMode = 1;
  bare.filterRect = host_.record.filterRect;
  std::vector<int16_t> results;
  for (int16_t selector = 1; selector <= 5; ++selector) {
    int16_t result = 77;
    ENTRYPOINT1(selector, &bare, nullptr, &result);
    results.push_back(result);
  }
  // No frame could be delivered: the run is a failure the user need not see.
  EXPECT_EQ(results, (std::vector<int16_t>{0, 0, 0, 1, 0}));
  EXPECT_EQ(Vireo::CRastrixFilter::Current(), nullptr);
  EXPECT_TRUE(alerts_.Lines().empty());
}

}  // namespace
