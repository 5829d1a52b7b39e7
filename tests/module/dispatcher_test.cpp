// The dispatcher through the real entry function: which selectors create,
// keep and end the filter object, and what each answers.
#include <gtest/gtest.h>

#include "module/core/reporter.h"
#include "module/core/service.h"
#include "module/host/dispatcher.h"
#include "module/host/entry_point.h"
#include "module/host/four_char_code.h"
#include "module/host/rastrix_filter.h"
#include "module/host/tile_allocator.h"
#include "tests/module/support/fake_host.h"
#include "tests/module/support/test_environment.h"

namespace {

using FringeTest::FakeHost;
using FringeTest::Proc;
using Vireo::CRastrixFilter;
using Vireo::FourCharCode;

// Counts its own destruction, to see the dispatcher uninstall it.
class CountingAllocator : public Vireo::CVirtualAllocator {
 public:
  // The counter is held by reference, so it must outlive the allocator. Allocate and Free do
  // nothing, because only the destruction is observed.
  explicit CountingAllocator(int& destroyed) : destroyed_(destroyed) {}
  ~CountingAllocator() override { ++destroyed_; }
  void* Allocate(uint32_t /*size*/) override { return nullptr; }
  void Free(void* /*block*/) override {}

 private:
  int& destroyed_;
};

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.SetDocument(20, 20, 1, 1); }
  // Every test therefore also checks that finish ends whatever object it left, and that no object
  // remains afterwards.
  void TearDown() override {
    // Whatever a test left running ends here, so the next starts clean.
    Call(Vireo::kSelectorFinish);
    EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  }

  int16_t Call(int16_t selector) { return CallWith(selector, &host_.record); }
  int16_t CallWith(int16_t selector, void* record) {
    // 77 is a sentinel: a path that never writes the result word shows up as 77, not as 0.
    int16_t result = 77;
    ENTRYPOINT1(selector, record, &host_.dataSlot, &result);
    return result;
  }

  FringeTest::AlertCapture alerts_;
  FakeHost host_;
};

TEST_F(DispatcherTest, SelectorsOutsideTheProtocolAnswerZeroAndCreateNothing) {
  // These cover one past the last selector, a large value, -1 and the int16 minimum. Each answers
  // 0 with no object and no alert.
  for (const int16_t selector : {int16_t{6}, int16_t{100}, int16_t{-1}, int16_t{-32768}}) {
    EXPECT_EQ(Call(selector), 0) << selector;
    EXPECT_EQ(CRastrixFilter::Current(), nullptr) << selector;
  }
  EXPECT_TRUE(alerts_.Lines().empty());
}

TEST_F(DispatcherTest, ContinueWithoutObjectAnswersZeroAndCreatesNothing) {
  EXPECT_EQ(Call(Vireo::kSelectorContinue), 0);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  // Continue without an object never asks the host whether to abort.
  EXPECT_EQ(host_.abortCalls, 0);
}

TEST_F(DispatcherTest, FinishWithoutObjectStillReleasesServicesAndAllocator) {
  // Getting the reporter creates the service, so finish has something to release.
  Vireo::CServiceT<Vireo::CReporter>::Get();
  int destroyed = 0;
  Vireo::InstallTileAllocator(new CountingAllocator(destroyed));

  // Even with no object, finish releases every service and destroys the installed allocator
  // exactly once, leaving none installed.
  EXPECT_EQ(Call(Vireo::kSelectorFinish), 0);
  EXPECT_FALSE(Vireo::CServiceT<Vireo::CReporter>::Exists());
  EXPECT_TRUE(Vireo::NoLiveServices());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(Vireo::InstalledTileAllocator(), nullptr);
}

TEST_F(DispatcherTest, OneObjectLivesFromTheFirstRunSelectorToFinish) {
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  CRastrixFilter* object = CRastrixFilter::Current();
  ASSERT_NE(object, nullptr);
  // GetSelector reports the selector being served: 1 for parameters here, then 2 after prepare.
  // The same pointer is kept throughout.
  EXPECT_EQ(object->GetSelector(), 1);
  EXPECT_EQ(Call(Vireo::kSelectorPrepare), 0);
  EXPECT_EQ(CRastrixFilter::Current(), object);
  EXPECT_EQ(object->GetSelector(), 2);
  EXPECT_EQ(Call(Vireo::kSelectorContinue), 0);
  EXPECT_EQ(CRastrixFilter::Current(), object);
  EXPECT_EQ(Call(Vireo::kSelectorFinish), 0);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
}

TEST_F(DispatcherTest, PrepareOrStartArrivingFirstCreateTheObject) {
  EXPECT_EQ(Call(Vireo::kSelectorPrepare), 0);
  EXPECT_NE(CRastrixFilter::Current(), nullptr);
  // The object that start creates below is ended by TearDown's finish.
  EXPECT_EQ(Call(Vireo::kSelectorFinish), 0);

  EXPECT_EQ(Call(Vireo::kSelectorStart), 0);
  EXPECT_NE(CRastrixFilter::Current(), nullptr);
}

TEST_F(DispatcherTest, CreationReadsInterfacePropertiesAndStartReadsTheStartFlag) {
  // The third property is set too, so a read of it at creation time would show in propertyReads.
  host_.SetProperty(FourCharCode("UIBR"), 2);
  host_.SetProperty(FourCharCode("LGTB"), 1);
  host_.SetProperty(FourCharCode("zScW"), 7);
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  const std::vector<uint32_t> atCreation = {FourCharCode("UIBR"), FourCharCode("LGTB")};
  // Creation reads exactly these two properties, in this order.
  EXPECT_EQ(host_.propertyReads, atCreation);
  CRastrixFilter* object = CRastrixFilter::Current();
  EXPECT_EQ(object->InterfaceBrightness(), 2);
  EXPECT_TRUE(object->LightInterface());
  EXPECT_FALSE(object->HostStartFlag());

  ASSERT_EQ(Call(Vireo::kSelectorStart), 0);
  // The start flag is read first; the memory set-up reads after it.
  ASSERT_GT(host_.propertyReads.size(), atCreation.size());
  // Index atCreation.size(), which is 2, is the first read start makes.
  EXPECT_EQ(host_.propertyReads[atCreation.size()], FourCharCode("zScW"));
  EXPECT_TRUE(object->HostStartFlag());
}

TEST_F(DispatcherTest, InterfaceBrightnessOutsideItsValuesReadsAsOne) {
  // Brightness 5 falls outside the accepted values and reads as 1. A light-interface value of 2
  // reads as false, not as true.
  host_.SetProperty(FourCharCode("UIBR"), 5);
  host_.SetProperty(FourCharCode("LGTB"), 2);
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  EXPECT_EQ(CRastrixFilter::Current()->InterfaceBrightness(), 1);
  EXPECT_FALSE(CRastrixFilter::Current()->LightInterface());
  // Finish ends the object, so the next parameters call reads the properties again on a new one.
  Call(Vireo::kSelectorFinish);

  host_.SetProperty(FourCharCode("UIBR"), 0);
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  // 0 is an accepted brightness and is kept as 0.
  EXPECT_EQ(CRastrixFilter::Current()->InterfaceBrightness(), 0);
}

TEST_F(DispatcherTest, AFailingStartEndsTheObjectAndItsRunState) {
  // The failure record of a too-small frame cannot get its handle.
  host_.FailAt(Proc::kNewHandle, 1);
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  int destroyed = 0;
  Vireo::InstallTileAllocator(new CountingAllocator(destroyed));
  Vireo::CServiceT<Vireo::CReporter>::Get();

  // The host's -108 comes back unchanged and shows no alert. The object, its allocator and its
  // services all end with the failed start.
  EXPECT_EQ(Call(Vireo::kSelectorStart), -108);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(Vireo::NoLiveServices());
  EXPECT_TRUE(alerts_.Lines().empty());

  // The rest of that run finds no object; a further start makes a new one.
  EXPECT_EQ(Call(Vireo::kSelectorContinue), 0);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  // A start after the failure builds a new object and answers 0.
  EXPECT_EQ(Call(Vireo::kSelectorStart), 0);
  EXPECT_NE(CRastrixFilter::Current(), nullptr);
}

TEST_F(DispatcherTest, AFailingContinueKeepsTheObjectForFinish) {
  ASSERT_EQ(Call(Vireo::kSelectorStart), 0);
  CRastrixFilter* object = CRastrixFilter::Current();
  // The host's next abort query reports a cancel, so continue answers 1.
  host_.cancelFromCall = host_.abortCalls + 1;
  EXPECT_EQ(Call(Vireo::kSelectorContinue), 1);
  EXPECT_EQ(CRastrixFilter::Current(), object);
  // The descriptor is cleared first, so anything finish published would be seen.
  host_.descriptor.clear();
  EXPECT_EQ(Call(Vireo::kSelectorFinish), 0);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  EXPECT_TRUE(host_.descriptor.empty());
}

TEST_F(DispatcherTest, AboutHasItsOwnObjectAndLeavesNoneBehind) {
  // About is sent with the about record, not the filter record.
  EXPECT_EQ(CallWith(Vireo::kSelectorAbout, &host_.about), 0);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
}

TEST_F(DispatcherTest, AboutDuringARunEndsTheRunsObject) {
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  ASSERT_NE(CRastrixFilter::Current(), nullptr);
  EXPECT_EQ(CallWith(Vireo::kSelectorAbout, &host_.about), 0);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  // The run goes on without an object, as after a failed selector.
  EXPECT_EQ(Call(Vireo::kSelectorContinue), 0);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
}

TEST_F(DispatcherTest, AMissingRecordAnswersParameterErrorWithoutObjectOrAlert) {
  for (const int16_t selector : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{3}}) {
    // Selectors 0 to 3 each answer -50 for a null record and create nothing.
    EXPECT_EQ(CallWith(selector, nullptr), -50) << selector;
    EXPECT_EQ(CRastrixFilter::Current(), nullptr) << selector;
  }
  ASSERT_EQ(Call(Vireo::kSelectorParameters), 0);
  // A null record on continue keeps the existing object.
  EXPECT_EQ(CallWith(Vireo::kSelectorContinue, nullptr), -50);
  EXPECT_NE(CRastrixFilter::Current(), nullptr);
  // Finish with a null record still answers -50, yet it ends the object.
  EXPECT_EQ(CallWith(Vireo::kSelectorFinish, nullptr), -50);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  EXPECT_TRUE(alerts_.Lines().empty());
}

TEST_F(DispatcherTest, AMissingResultWordMakesTheCallDoNothing) {
  // Without a result word the call returns before it creates an object or reads any property.
  ENTRYPOINT1(Vireo::kSelectorParameters, &host_.record, &host_.dataSlot, nullptr);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
  EXPECT_TRUE(host_.propertyReads.empty());
}

TEST_F(DispatcherTest, AFilterIndexWithoutAClassFailsWithoutObject) {
  int16_t result = 77;
  // The last argument picks the filter index. Index 1 has no class here, so the call answers 1 and
  // creates nothing.
  Vireo::RunFilterSelector(Vireo::kSelectorParameters, &host_.record, &host_.dataSlot, &result, 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(CRastrixFilter::Current(), nullptr);
}

TEST_F(DispatcherTest, TheDataSlotIsNeverTouched) {
  host_.dataSlot = 0x5A5A;
  // Each selector from parameters to finish runs once. None of them writes the data slot.
  for (int16_t selector = 1; selector <= 5; ++selector) Call(selector);
  EXPECT_EQ(host_.dataSlot, 0x5A5A);
}

}  // namespace
