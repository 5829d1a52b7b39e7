// Host suites, the procedure-table rule, properties and the host window,
// through a plug-in object attached to the fake host's record.
#include <gtest/gtest.h>

#include "module/core/rastrix_error.h"
#include "module/core/service.h"
#include "module/host/four_char_code.h"
#include "module/host/proc_table.h"
#include "module/host/rastrix_filter.h"
#include "tests/module/support/fake_host.h"

namespace {

using FringeTest::FakeHost;
using FringeTest::Proc;
using FringeTest::SuiteBytes;
using Vireo::FourCharCode;
using Vireo::SuiteId;

// Tests of how a CRastrixFilter attached to the fake host's FilterRecord gets host services:
// suites acquired through the basic suite and released when the plug-in is destroyed, procedure
// tables whose count hides the slots past it, handle and property wrappers that fall back to
// neutral results, the start flag read from a property, and the main window taken from platform
// data or the UIHooks suite. The fixture builds one FakeHost per test. Each test attaches a fresh
// Plugin to host_.record, changes the host's tables or offers, and then checks the host's logs and
// counters.
class Plugin : public Vireo::CRastrixFilter {
 public:
  Plugin() : CRastrixFilter(0) {}
};

class HostServicesTest : public ::testing::Test {
 protected:
  // Gives a 10 by 10 document of one plane; SetDocument also sets the filter rectangle and the
  // memory limit that the record carries.
  HostServicesTest() { host_.SetDocument(10, 10, 1, 1); }
  // Services created while one test runs are released here, so none of them carries into the next
  // test.
  void TearDown() override { Vireo::ReleaseServices(); }
  FakeHost host_;
};

// Matches the form the fake host logs: the suite name, a slash and the version.
const std::string kKeyString = "HS KeyString Suite/1";
const std::string kDictionary = "HS KeyString Dictionary Suite/1";

TEST_F(HostServicesTest, WithoutABasicSuiteNothingIsAcquiredOrReleased) {
  // With no basic suite there is no AcquireSuite to call, so every request must come back null.
  host_.record.basicSuite = nullptr;
  {
    Plugin plugin;
    plugin.AttachFilterRecord(&host_.record);
    EXPECT_EQ(plugin.Suite(SuiteId::kKeyString1), nullptr);
    // The repeated request still calls nothing, as the empty logs below show.
    EXPECT_EQ(plugin.Suite(SuiteId::kKeyString1), nullptr);
    EXPECT_EQ(plugin.Suite(SuiteId::kTypeIdentifiers3), nullptr);
  }
  // Leaving the scope destroyed the plug-in, and it released nothing because it held nothing.
  EXPECT_TRUE(host_.suiteAcquisitions.empty());
  EXPECT_TRUE(host_.suiteReleases.empty());
}

TEST_F(HostServicesTest, AFailedAcquisitionIsTriedAgainAndSuccessIsCached) {
  SuiteBytes suite(1);
  host_.OfferSuite("HS KeyString Suite", 1, suite.Data());
  // The refusal makes the next AcquireSuite for this name answer -1 once; the offer stays in place
  // for the retry.
  host_.RefuseSuite("HS KeyString Suite", 1);
  Plugin plugin;
  plugin.AttachFilterRecord(&host_.record);
  // A null result is not cached: the second request asks again and succeeds, and the third is
  // answered without asking.
  EXPECT_EQ(plugin.Suite(SuiteId::kKeyString1), nullptr);
  EXPECT_EQ(plugin.Suite(SuiteId::kKeyString1), suite.Data());
  EXPECT_EQ(plugin.Suite(SuiteId::kKeyString1), suite.Data());
  const std::vector<std::string> expected = {kKeyString, kKeyString};
  // There are two acquisitions, the refused one and the successful one; the cached third call adds
  // none.
  EXPECT_EQ(host_.suiteAcquisitions, expected);
}

TEST_F(HostServicesTest, DestructionReleasesExactlyTheSuitesHeld) {
  SuiteBytes keyString(1);
  SuiteBytes dictionary(1);
  host_.OfferSuite("HS KeyString Suite", 1, keyString.Data());
  host_.OfferSuite("HS KeyString Dictionary Suite", 1, dictionary.Data());
  {
    Plugin plugin;
    plugin.AttachFilterRecord(&host_.record);
    plugin.Suite(SuiteId::kKeyString1);
    plugin.Suite(SuiteId::kKeyStringDictionary1);
    // Its AcquireSuite answers -1, so nothing is held for it and nothing is released.
    plugin.Suite(SuiteId::kSwiftView3);  // not offered
  }
  const std::vector<std::string> expected = {kKeyString, kDictionary};
  EXPECT_EQ(host_.suiteReleases, expected);
}

// Acquisition here goes descriptor builder, buffer, UIHooks, SwiftView; the release log expects a
// different order.
TEST_F(HostServicesTest, ReleaseFollowsTheFixedOrderNotTheOrderOfAcquisition) {
  // The same block is offered for every suite, because only names and versions are compared.
  SuiteBytes any(1);
  host_.OfferSuite("Rastrix Buffer Suite for Plug-ins", 1, any.Data());
  host_.OfferSuite("OS Direct SwiftView Suite", 3, any.Data());
  host_.OfferSuite("Rastrix UIHooks Suite for Plug-ins", 4, any.Data());
  host_.OfferSuite("df135115-c769-11d0-8079-00c04fd7ec47", 5, any.Data());
  {
    Plugin plugin;
    plugin.AttachFilterRecord(&host_.record);
    plugin.Suite(SuiteId::kDescriptorBuilder5);
    plugin.Suite(SuiteId::kBuffer1);
    plugin.Suite(SuiteId::kUIHooks4);
    plugin.Suite(SuiteId::kSwiftView3);
  }
  const std::vector<std::string> expected = {
      "OS Direct SwiftView Suite/3", "Rastrix UIHooks Suite for Plug-ins/4",
      "Rastrix Buffer Suite for Plug-ins/1", "df135115-c769-11d0-8079-00c04fd7ec47/5"};
  // Held suites are released by their place in the plug-in's own list, whatever order they were
  // acquired in.
  EXPECT_EQ(host_.suiteReleases, expected);
}

TEST_F(HostServicesTest, ATableTooShortHidesAProcedureThatIsThere) {
  // Position 4 holds a procedure, but the count says three.
  host_.recordProcs.SetCount(3);
  Plugin plugin;
  plugin.AttachFilterRecord(&host_.record);
  // The data-record table counts as unusable when a procedure it needs lies past the count.
  EXPECT_FALSE(plugin.HasDataRecordProcs());
  // TableProc reads a slot only when its position is within the count: 4 is beyond 3, and 3 is
  // not.
  EXPECT_EQ(Vireo::TableProc<Vireo::AddDataRecordProc>(host_.record.dataRecordProcs, 4), nullptr);
  EXPECT_NE(Vireo::TableProc<Vireo::DeleteDataRecordProc>(host_.record.dataRecordProcs, 3),
            nullptr);
  // The wrapper gives its neutral result without calling.
  EXPECT_NO_THROW(plugin.AddDataRecord(FourCharCode("fRNG"), nullptr));
  // A negative count hides every slot, and CountDataRecords then answers 0.
  host_.recordProcs.SetCount(-1);
  EXPECT_EQ(plugin.CountDataRecords(FourCharCode("fRNG")), 0);
}

TEST_F(HostServicesTest, MissingProceduresGiveNeutralResults) {
  host_.handleProcs.Remove(3);
  host_.handleProcs.Remove(5);
  Plugin plugin;
  plugin.AttachFilterRecord(&host_.record);
  EXPECT_FALSE(plugin.HasHandleProcs());
  // Allocation still works because slot 1 is present, even though HasHandleProcs is false.
  void* handle = plugin.NewHostHandle(4);
  // With GetHandleSize removed the size reads as 0; with LockHandle removed the lock gives null.
  EXPECT_EQ(plugin.GetHostHandleSize(handle), 0);
  EXPECT_EQ(plugin.LockHostHandle(handle, false), nullptr);
  // Slot 2 is still present, so the handle really is disposed, and no live handles remain.
  plugin.DisposeHostHandle(handle);
  EXPECT_EQ(host_.LiveHandles(), 0u);
  host_.handleProcs.Remove(1);
  // A missing allocation procedure raises an error instead of giving a neutral null.
  EXPECT_THROW(plugin.NewHostHandle(4), Vireo::CRastrixError);
}

TEST_F(HostServicesTest, HandleSizesAndTheSecondDisposeProcedure) {
  Plugin plugin;
  plugin.AttachFilterRecord(&host_.record);
  void* handle = plugin.NewHostHandle(18);
  EXPECT_EQ(plugin.GetHostHandleSize(handle), 18);
  plugin.SetHostHandleSize(handle, 40);
  EXPECT_EQ(plugin.GetHostHandleSize(handle), 40);
  try {
    // The fake's SetHandleSize answers -109 for a negative size, and the wrapper raises that code.
    plugin.SetHostHandleSize(handle, -1);
    ADD_FAILURE() << "a refused size must raise the host's code";
  } catch (const Vireo::CRastrixError& error) {
    EXPECT_EQ(error.Code(), -109);
  }
  // Only a table of eight reaches the second dispose procedure.
  host_.handleProcs.Remove(2);
  // Slot 2 is gone, yet the handle is freed, so ReleaseHostHandle went through slot 8.
  plugin.ReleaseHostHandle(handle);
  EXPECT_EQ(host_.LiveHandles(), 0u);
  // A null handle must not reach the host, because the fake counts disposing an unknown handle as
  // a double disposal.
  plugin.ReleaseHostHandle(nullptr);
  plugin.DisposeHostHandle(nullptr);
  EXPECT_EQ(host_.doubleDisposals, 0);
}

TEST_F(HostServicesTest, PropertiesNeedTheHandleProceduresAndBothPropertyProcedures) {
  host_.SetProperty(FourCharCode("plip"), 9);
  Plugin plugin;
  plugin.AttachFilterRecord(&host_.record);
  intptr_t value = -1;
  EXPECT_TRUE(
      plugin.GetHostProperty(Vireo::kHostPropertySignature, FourCharCode("plip"), 0, value));
  EXPECT_EQ(value, 9);
  // An unknown key makes the fake's GetProperty answer -1.
  EXPECT_FALSE(
      plugin.GetHostProperty(Vireo::kHostPropertySignature, FourCharCode("none"), 0, value));
  // The failed read resets value to 0 instead of keeping the 9 from the read before.
  EXPECT_EQ(value, 0);

  EXPECT_TRUE(plugin.SetHostProperty(Vireo::kHostPropertySignature, FourCharCode("wtch"), 0, 1));
  EXPECT_TRUE(
      plugin.GetHostProperty(Vireo::kHostPropertySignature, FourCharCode("wtch"), 0, value));
  EXPECT_EQ(value, 1);

  // Without the set procedure in slot 2, property support is off.
  host_.propertyProcs.Remove(2);
  EXPECT_FALSE(plugin.HasPropertyProcs());
  host_.propertyProcs.Set(2, &FakeHost::SetPropertyProc);
  // Both property slots are back, but cutting the handle table to six is enough on its own to turn
  // property support off.
  host_.handleProcs.SetCount(6);
  EXPECT_FALSE(plugin.HasPropertyProcs());
  value = -1;
  EXPECT_FALSE(
      plugin.GetHostProperty(Vireo::kHostPropertySignature, FourCharCode("plip"), 0, value));
  // Even with incomplete tables, the failed read sets value to 0.
  EXPECT_EQ(value, 0);
}

TEST_F(HostServicesTest, AFailedStartFlagReadKeepsTheFlag) {
  host_.SetProperty(FourCharCode("zScW"), 1);
  Plugin plugin;
  plugin.AttachFilterRecord(&host_.record);
  plugin.ReadHostStartFlag();
  EXPECT_TRUE(plugin.HostStartFlag());
  // Fails counts every GetProperty call since the host was built; the read above was the first, so
  // call 2 is the next read, and a failed read leaves the flag as it was.
  host_.FailAt(Proc::kGetProperty, 2, -1);
  plugin.ReadHostStartFlag();
  EXPECT_TRUE(plugin.HostStartFlag());
  // A read that succeeds replaces the flag, so 0 clears it.
  host_.SetProperty(FourCharCode("zScW"), 0);
  plugin.ReadHostStartFlag();
  EXPECT_FALSE(plugin.HostStartFlag());
}

uint8_t g_window = 0;
// Returns the address of g_window, which HostMainWindow must hand back once the UIHooks suite is
// offered.
void* MainWindow() {
  return &g_window;
}

TEST_F(HostServicesTest, TheHostWindowComesFromThePlatformDataOrTheUIHooksSuite) {
  Plugin plugin;
  plugin.AttachFilterRecord(&host_.record);
  // There is no platform data and no UIHooks suite yet, so there is no window.
  EXPECT_EQ(plugin.HostMainWindow(), nullptr);

  SuiteBytes hooks(11);
  // Slot 11 of the suite holds the procedure the plug-in calls for the main window.
  hooks.Set(11, &MainWindow);
  host_.OfferSuite("Rastrix UIHooks Suite for Plug-ins", 4, hooks.Data());
  // The earlier miss was not remembered, so offering the suite now is enough.
  EXPECT_EQ(plugin.HostMainWindow(), &g_window);

  int platformWindow = 0;
  void* platform[2] = {&platformWindow, nullptr};
  // A non-null first platform-data entry takes precedence over the suite.
  host_.record.platformData = platform;
  EXPECT_EQ(plugin.HostMainWindow(), &platformWindow);
  platform[0] = nullptr;
  // With that entry set to null, the plug-in falls back to the suite again.
  EXPECT_EQ(plugin.HostMainWindow(), &g_window);
}

}  // namespace
