// The one-time memory set-up of a filter object: the tile budget, the
// allocator over the host's buffer suite, the scratch volumes, and the
// allocator's removal at the end of every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/core/service.h"
#include "module/core/system_error.h"
#include "module/host/buffer_suite_allocator.h"
#include "module/host/dispatcher.h"
#include "module/host/four_char_code.h"
#include "module/host/rastrix_filter.h"
#include "module/host/virtual_heap.h"
#include "module/platform/platform.h"
#include "tests/hostfake/alert_log.h"
#include "tests/hostfake/fake_host.h"

namespace Vireo {
namespace {

// Sizes in bytes, kept 64-bit so that products such as 3 GiB do not overflow.
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;
// The name under which the host's acquire log records the buffer suite.
const std::string kBufferSuite = "Rastrix Buffer Suite for Plug-ins/1";

// The bytes of an ASCII path in the platform's wide characters, with or
// without a terminator.
std::vector<unsigned char> WidePath(const std::string& path, bool terminated = true) {
  std::vector<unsigned char> bytes;
  // Copies the bytes of one wchar_t, so a character takes two or four bytes depending on the
  // platform's wchar_t, in native byte order.
  auto append = [&bytes](wchar_t unit) {
    const auto* first = reinterpret_cast<const unsigned char*>(&unit);
    bytes.insert(bytes.end(), first, first + sizeof unit);
  };
  // Each char is widened directly, which maps only ASCII text correctly.
  for (const char c : path) append(static_cast<wchar_t>(c));
  if (terminated) append(0);
  return bytes;
}

class SetUpMemoryTest : public ::testing::Test {
 protected:
  // Fixing the physical memory at 16 GiB makes every budget below independent of the machine
  // running the test.
  void SetUp() override { Platform::SetPhysicalMemoryOverride(16 * kGiB); }
  void TearDown() override {
    // The services go first, so the heap is gone before the allocator slot is cleared. The
    // override is reset last.
    ReleaseServices();
    InstallTileAllocator(nullptr);
    Platform::SetPhysicalMemoryOverride(0);
    // Checked after the releases above, so that misuse during teardown counts as well.
    EXPECT_EQ(host.Misuses(), 0);
  }

  // Runs the set-up of a fresh filter object with the given buffer space.
  CVirtualHeap& SetUpWithSpace(CRastrixFilter& filter, std::int32_t bufferSpace) {
    // The buffer space is set before the record is attached and SetUpMemory runs, because the
    // budget is taken from it.
    host.Record().bufferSpace = bufferSpace;
    filter.AttachFilterRecord(&host.Record());
    filter.SetUpMemory();
    // Returns the heap service that SetUpMemory registered.
    return CServiceT<CVirtualHeap>::Get();
  }

  HostFake::FakeHost host;
};

TEST_F(SetUpMemoryTest, BudgetFollowsTheBufferSpaceOnASixteenGigabyteMachine) {
  {
    CRastrixFilter filter(0);
    // A buffer space of 100 MiB stands as the budget. 8 MiB lies below the 32 MiB floor and is
    // raised to it.
    EXPECT_EQ(SetUpWithSpace(filter, 100 * kMiB).TileBudget(), 100 * kMiB);
    EXPECT_TRUE(filter.MemoryReady());
  }
  // Drops the first heap service, so the second set-up starts with no services, as the first one
  // did.
  ReleaseServices();
  CRastrixFilter filter(0);
  EXPECT_EQ(SetUpWithSpace(filter, 8 * kMiB).TileBudget(), 32 * kMiB);
}

TEST_F(SetUpMemoryTest, ANegativeBufferSpaceKeepsTheBudgetWithinItsBounds) {
  CRastrixFilter filter(0);
  // A space of -1 is compared as 0xFFFFFFFF. On a 16 GiB machine half the memory is 8 GiB, so the
  // 3 GiB ceiling is what limits it.
  EXPECT_EQ(SetUpWithSpace(filter, -1).TileBudget(), 3 * kGiB);
}

TEST_F(SetUpMemoryTest, InstallsAnAllocatorOverTheBufferSuiteAndDrawsTilesFromIt) {
  CRastrixFilter filter(0);
  CVirtualHeap& heap = SetUpWithSpace(filter, 100 * kMiB);
  ASSERT_NE(InstalledTileAllocator(), nullptr);
  // The set-up acquires the suite exactly once, by this name.
  EXPECT_EQ(host.AcquireLog(), std::vector<std::string>{kBufferSuite});
  // A class-3 tile takes one block from the suite. Releasing the tile does not dispose of that
  // block; only releasing the heap does.
  void* tile = heap.AcquireTile(3);
  EXPECT_EQ(host.BufferSuiteNews(), 1);
  EXPECT_EQ(host.BufferSuiteLive(), 1U);
  heap.ReleaseTile(tile);
  ReleaseServices();  // the heap goes, and with it every block
  EXPECT_EQ(host.BufferSuiteDisposes(), 1);
  EXPECT_EQ(host.BufferSuiteLive(), 0U);
  // The suite is held outside the cache: the object releases nothing.
  EXPECT_TRUE(host.ReleaseLog().empty());
}

TEST_F(SetUpMemoryTest, WithoutABufferSuiteTilesComeFromTheProcessHeap) {
  host.OfferBufferSuite(false);
  CRastrixFilter filter(0);
  CVirtualHeap& heap = SetUpWithSpace(filter, 100 * kMiB);
  // With no suite on offer, no allocator is installed and the tile still comes back non-null. The
  // suite's allocate procedure is never called.
  EXPECT_EQ(InstalledTileAllocator(), nullptr);
  void* tile = heap.AcquireTile(3);
  ASSERT_NE(tile, nullptr);
  heap.ReleaseTile(tile);
  EXPECT_EQ(host.BufferSuiteNews(), 0);
}

TEST_F(SetUpMemoryTest, AFailingBufferSuiteRaisesOutOfMemoryForTheTile) {
  host.FailBufferSuiteNew(true);
  CRastrixFilter filter(0);
  CVirtualHeap& heap = SetUpWithSpace(filter, 100 * kMiB);
  // The failure is raised with no fallback to the process heap, and the heap is left holding
  // nothing.
  EXPECT_THROW(heap.AcquireTile(0), CSystemError);
  EXPECT_EQ(heap.HeldBytes(), 0U);
}

TEST_F(SetUpMemoryTest, ASecondSetUpChangesNothing) {
  host.volumeCount = 1;
  host.volumeHandles = {WidePath("C:\\Scratch")};
  CRastrixFilter filter(0);
  CVirtualHeap& heap = SetUpWithSpace(filter, 100 * kMiB);
  const CVirtualAllocator* allocator = InstalledTileAllocator();
  const auto acquisitions = host.AcquireLog().size();
  // Counts the reads of the scratch-volume property so far, to show that the second set-up adds
  // none.
  const int volumeReads = host.PropertyGets(FourCharCode("svlp"));

  // Changing the buffer space and withdrawing the suite before a second SetUpMemory on the same
  // object leaves the budget, the allocator, the acquisitions and the volume reads as they were.
  host.Record().bufferSpace = 8 * kMiB;
  host.OfferBufferSuite(false);
  filter.SetUpMemory();
  EXPECT_EQ(heap.TileBudget(), 100 * kMiB);
  EXPECT_EQ(InstalledTileAllocator(), allocator);
  EXPECT_EQ(host.AcquireLog().size(), acquisitions);
  EXPECT_EQ(host.PropertyGets(FourCharCode("svlp")), volumeReads);
}

TEST_F(SetUpMemoryTest, HandsTheScratchVolumesToTheHeapAndEveryHandleBack) {
  host.volumeCount = 2;
  host.volumeHandles = {WidePath("C:\\Scratch"), WidePath("D:\\")};
  CRastrixFilter filter(0);
  const CVirtualHeap& heap = SetUpWithSpace(filter, 100 * kMiB);
  // Both paths reach the heap in the host's order. Each handle is unlocked and disposed of,
  // leaving no live or locked handles.
  ASSERT_TRUE(heap.HasBackingStorage());
  EXPECT_EQ(heap.ScratchVolumes(), (std::vector<std::wstring>{L"C:\\Scratch", L"D:\\"}));
  EXPECT_EQ(host.LiveHandles(), 0U);
  EXPECT_EQ(host.LockedHandles(), 0);
}

TEST_F(SetUpMemoryTest, SetsUpEmptyBackingStorageWithoutVolumes) {
  // When the count cannot be read, backing storage is still set up, with no volumes, and no path
  // is ever read.
  host.volumeCountReadable = false;
  CRastrixFilter filter(0);
  const CVirtualHeap& heap = SetUpWithSpace(filter, 100 * kMiB);
  EXPECT_TRUE(heap.HasBackingStorage());
  EXPECT_TRUE(heap.ScratchVolumes().empty());
  EXPECT_EQ(host.PropertyGets(FourCharCode("svlp")), 0);
}

TEST_F(SetUpMemoryTest, ReadsNoVolumesForANegativeCount) {
  // A negative count is read as no volumes at all.
  host.volumeCount = -5;
  host.volumeHandles = {WidePath("C:\\Scratch")};
  CRastrixFilter filter(0);
  EXPECT_TRUE(SetUpWithSpace(filter, 100 * kMiB).ScratchVolumes().empty());
  EXPECT_EQ(host.PropertyGets(FourCharCode("svlp")), 0);
}

TEST_F(SetUpMemoryTest, ReadsAHugeCountAsAtMostSixtyFourVolumes) {
  // A count of 2^30 is capped at 64. Only 64 of the 100 handles are read, and every one is given
  // back.
  host.volumeCount = static_cast<intptr_t>(1) << 30;
  host.volumeHandles.assign(100, WidePath("E:\\"));
  CRastrixFilter filter(0);
  EXPECT_EQ(SetUpWithSpace(filter, 100 * kMiB).ScratchVolumes().size(), 64U);
  EXPECT_EQ(host.PropertyGets(FourCharCode("svlp")), 64);
  EXPECT_EQ(host.LiveHandles(), 0U);
}

TEST_F(SetUpMemoryTest, SkipsEmptyUnlockableAndMissingVolumesAndBoundsAnUnterminatedOne) {
  // Of the five slots only index 2 and index 3 yield a path. The unterminated path ends at the
  // handle's end, and its odd trailing byte is dropped. The other path stops at its embedded
  // terminator.
  host.volumeCount = 5;
  std::vector<unsigned char> unterminated = WidePath("G:\\Open", false);
  unterminated.push_back('Z');  // and a stray byte short of a whole character
  host.volumeHandles = {
      {},                                 // empty handle
      WidePath("F:\\Locked"),             // lock fails
      unterminated,                       // read up to the handle's end, no further
      WidePath(std::string("H:\0X", 4)),  // text ends at the first terminator
  };                                      // index 4: the host has none
  // Makes locking fail for the handle at index 1.
  host.unlockableHandles = {1};
  CRastrixFilter filter(0);
  const CVirtualHeap& heap = SetUpWithSpace(filter, 100 * kMiB);
  EXPECT_EQ(heap.ScratchVolumes(), (std::vector<std::wstring>{L"G:\\Open", L"H:"}));
  EXPECT_EQ(host.LiveHandles(), 0U);
  EXPECT_EQ(host.LockedHandles(), 0);
}

// Through the dispatcher: whatever becomes of the run, the allocator installed
// at prepare is gone once the run is over.
class RunTeardownTest : public SetUpMemoryTest {
 protected:
  // The result starts at -1, so a call that never writes it shows up. slot carries the module's
  // data from one selector to the next, as a host would.
  std::int16_t Run(std::int16_t selector) {
    std::int16_t result = -1;
    RunFilterSelector(selector, &host.Record(), &slot, &result, 0);
    return result;
  }
  intptr_t slot = 0;
};

TEST_F(RunTeardownTest, FinishRemovesTheAllocator) {
  host.Record().maxSpace = static_cast<std::int32_t>(200 * kMiB);
  ASSERT_EQ(Run(kSelectorPrepare), 0);
  ASSERT_NE(InstalledTileAllocator(), nullptr);
  EXPECT_EQ(CServiceT<CVirtualHeap>::Get().TileBudget(), 100 * kMiB);  // half the budget
  EXPECT_EQ(Run(kSelectorFinish), 0);
  EXPECT_EQ(InstalledTileAllocator(), nullptr);
  // A finish removes the heap service as well as the allocator.
  EXPECT_FALSE(CServiceT<CVirtualHeap>::Exists());
}

TEST_F(RunTeardownTest, AFailedPrepareRemovesTheAllocator) {
  HostFake::ScopedAlertLog alerts;
  host.Record().maxSpace = static_cast<std::int32_t>(200 * kMiB);
  host.volumeCount = 1;
  // With one volume whose path read throws, the prepare answers 1 and shows one alert.
  host.volumePathThrows = true;  // fails after the allocator went in
  EXPECT_EQ(Run(kSelectorPrepare), 1);
  EXPECT_EQ(InstalledTileAllocator(), nullptr);
  EXPECT_EQ(alerts.Lines().size(), 1U);
  // Continue answers 0 because no object is left in slot.
  EXPECT_EQ(Run(kSelectorContinue), 0);  // the object is gone as well
}

TEST_F(RunTeardownTest, AboutAndALoneFinishRemoveAnInstalledAllocator) {
  // An allocator installed outside any run, with no suite behind it, is removed both by about and
  // by a finish without a prepare.
  InstallTileAllocator(new CBufferSuiteAllocator(nullptr));
  EXPECT_EQ(Run(kSelectorAbout), 0);
  EXPECT_EQ(InstalledTileAllocator(), nullptr);
  InstallTileAllocator(new CBufferSuiteAllocator(nullptr));
  EXPECT_EQ(Run(kSelectorFinish), 0);
  EXPECT_EQ(InstalledTileAllocator(), nullptr);
}

}  // namespace
}  // namespace Vireo
