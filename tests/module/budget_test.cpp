// Prepare: the share-out of the host's memory budget by the frame, and the
// filter's own claim that follows it.
#include <gtest/gtest.h>

#include <limits>

#include "module/core/service.h"
#include "module/filter/memory_claim.h"
#include "module/host/dispatcher.h"
#include "module/host/entry_point.h"
#include "module/host/rastrix_filter.h"
#include "tests/module/support/fake_host.h"
#include "tests/module/support/test_environment.h"

namespace {

using FringeTest::FakeHost;

// Both figures start at -1, a value the share-out never leaves, so a test can tell whether the
// filter's own prepare ran and copied anything at all.
struct Shares {
  int32_t maxSpace = -1;
  int32_t bufferSpace = -1;
};

// Records the figures the share-out leaves for the filter's own prepare.
class ShareWatcher : public Vireo::CRastrixFilter {
 public:
  ShareWatcher() : CRastrixFilter(0) {}
  // When set, the split fails before the base class is asked, which drives OnPrepare down its
  // not-enough-memory path.
  bool refuseSplit = false;
  Shares seen;
  // The && short-circuits: with refuseSplit set the base split never runs, so first and second are
  // left untouched.
  bool SplitBufferSpace(uint32_t total, uint32_t& first, uint32_t& second) override {
    return !refuseSplit && CRastrixFilter::SplitBufferSpace(total, first, second);
  }
  // OnPrepare calls this only after the share-out, so the copy holds the figures the share-out
  // left in the record. Answering true lets OnPrepare answer 0.
  bool DoPrepare() override {
    seen = {GetFilterRecord()->maxSpace, GetFilterRecord()->bufferSpace};
    return true;
  }
};

class BudgetTest : public ::testing::Test {
 protected:
  // Every test starts from the same small document: 10 by 10, one channel.
  void SetUp() override { host_.SetDocument(10, 10, 1, 1); }
  // Services picked up by a filter would otherwise live on into the next test.
  void TearDown() override { Vireo::ReleaseServices(); }

  // A fresh watcher per call keeps one share-out from seeing state left by another. OnPrepare must
  // answer 0 here, or the returned figures mean nothing.
  Shares ShareOut(int32_t budget) {
    ShareWatcher filter;
    host_.record.maxSpace = budget;
    EXPECT_EQ(filter.OnPrepare(&host_.record, &host_.dataSlot), 0);
    return filter.seen;
  }

  FringeTest::AlertCapture alerts_;
  FakeHost host_;
};

TEST_F(BudgetTest, HalvesAreGivenBackToTheHostWithNoBufferSpace) {
  // 3 MiB is 3,145,728 bytes. Half of it, 1,572,864 or 1536 KiB, is left in maxSpace, and
  // bufferSpace is zeroed.
  const Shares threeMiB = ShareOut(3 * 1024 * 1024);
  EXPECT_EQ(threeMiB.maxSpace, 1536 * 1024);
  EXPECT_EQ(threeMiB.bufferSpace, 0);
}

TEST_F(BudgetTest, EmptyAndOneByteBudgets) {
  const Shares none = ShareOut(0);
  EXPECT_EQ(none.maxSpace, 0);
  EXPECT_EQ(none.bufferSpace, 0);
  // A budget of one byte keeps maxSpace at 1 rather than halving it to 0.
  const Shares oneByte = ShareOut(1);
  EXPECT_EQ(oneByte.maxSpace, 1);
  EXPECT_EQ(oneByte.bufferSpace, 0);
}

TEST_F(BudgetTest, TheFloorOfHalfAMegabyteHoldsForUnevenSplits) {
  // An uneven split from a filter class: the small part is raised to the floor.
  class Uneven : public ShareWatcher {
   public:
    // The small part is fixed at 1 KiB, well under the 512 KiB floor, and the rest goes to the
    // second part.
    bool SplitBufferSpace(uint32_t total, uint32_t& first, uint32_t& second) override {
      first = 1024;
      second = total - first;
      return true;
    }
  } filter;
  host_.record.maxSpace = 4 * 1024 * 1024;
  ASSERT_EQ(filter.OnPrepare(&host_.record, &host_.dataSlot), 0);
  // first' = 512 KiB; second' = min(4 MiB - 1 KiB, 4 MiB - 512 KiB).
  EXPECT_EQ(filter.seen.maxSpace, 4 * 1024 * 1024 - 512 * 1024);
}

TEST_F(BudgetTest, ARefusedSplitTellsTheUserThereIsNotEnoughMemory) {
  ShareWatcher filter;
  filter.refuseSplit = true;
  host_.record.maxSpace = 1000;
  // A refused split makes OnPrepare answer 1 and raises exactly one alert.
  EXPECT_EQ(filter.OnPrepare(&host_.record, &host_.dataSlot), 1);
  const std::vector<std::string> expected = {
      "ALERT\tError\tThis plugin requires more memory than the host can currently supply."};
  EXPECT_EQ(alerts_.Lines(), expected);
  EXPECT_EQ(filter.seen.maxSpace, -1) << "the filter's prepare must not run";
}

TEST_F(BudgetTest, TheFilterClaimsTwoBytesPerSampleAndFivePerRowAndColumn) {
  // With a top, left, bottom, right rectangle of 100 rows by 200 columns and 3 planes: 2·3·100·200
  // = 120,000, plus 5·(100 + 200) = 1,500, gives 121,500.
  host_.record.planes = 3;
  host_.record.filterRect = {0, 0, 100, 200};
  host_.record.maxSpace = 1 << 30;
  // The 77 is overwritten only if the entry function writes a result.
  int16_t result = 77;
  ENTRYPOINT1(Vireo::kSelectorPrepare, &host_.record, &host_.dataSlot, &result);
  EXPECT_EQ(result, 0);
  // maxSpace ends at the claim, not at half the 1 GiB budget.
  EXPECT_EQ(host_.record.maxSpace, 121500);
  EXPECT_EQ(host_.record.bufferSpace, 0);
  // Finish ends the object that prepare created, so the next test starts with none.
  ENTRYPOINT1(Vireo::kSelectorFinish, &host_.record, &host_.dataSlot, &result);
}

TEST_F(BudgetTest, TheClaimOfAnOffsetRectangleCountsOnlyItsSize) {
  host_.record.planes = 1;
  host_.record.filterRect = {-50, 30, 50, 230};
  int16_t result = 77;
  ENTRYPOINT1(Vireo::kSelectorPrepare, &host_.record, &host_.dataSlot, &result);
  // From -50 to 50 and from 30 to 230 is still 100 rows by 200 columns: 40,000 + 1,000 + 500 =
  // 41,500.
  EXPECT_EQ(host_.record.maxSpace, 2 * 200 * 100 + 5 * 200 + 5 * 100);
  ENTRYPOINT1(Vireo::kSelectorFinish, &host_.record, &host_.dataSlot, &result);
}

TEST(MemoryClaimTest, SaturatesInsteadOfWrapping) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  // 2·3·30000·30000 alone is 5.4 billion, far past INT32_MAX.
  EXPECT_EQ(Project::MemoryClaim(3, 30000, 30000), kLargest);
  EXPECT_EQ(Project::MemoryClaim(32767, 65535, 65535), kLargest);
  // Just past 32 bits, and just inside them.
  EXPECT_EQ(Project::MemoryClaim(1, 32767, 32767), kLargest);
  // 2·32000² = 2,048,000,000, plus 5·64,000 = 320,000.
  EXPECT_EQ(Project::MemoryClaim(1, 32000, 32000), 2048320000);
}

TEST(MemoryClaimTest, SizesThatDescribeNoFrameClaimNothing) {
  EXPECT_EQ(Project::MemoryClaim(3, -200, 100), 0);
  EXPECT_EQ(Project::MemoryClaim(3, 0, 0), 0);
  // A single empty side still claims its rows (W + H + 2·2H with W = 0).
  EXPECT_EQ(Project::MemoryClaim(3, 0, 10), 50);
}

}  // namespace
