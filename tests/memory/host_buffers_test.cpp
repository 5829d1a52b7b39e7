// The plug-in object's wrappers over the host's buffer procedures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "module/core/rastrix_error.h"
#include "module/host/rastrix_filter.h"
#include "tests/hostfake/fake_host.h"

namespace Vireo {
namespace {

class HostBuffersTest : public ::testing::Test {
 protected:
  // The filter reads its buffer procedures from the fake host's record, so changes made to the
  // host after SetUp are seen on the next call.
  void SetUp() override { filter.AttachFilterRecord(&host.Record()); }

  // Gives the code carried by the CRastrixError that AllocateHostBuffer throws, or 0 when nothing
  // is thrown.
  std::int16_t AllocationError(std::int32_t size) {
    try {
      filter.AllocateHostBuffer(size);
    } catch (const CRastrixError& error) {
      return error.Code();
    }
    return 0;
  }

  HostFake::FakeHost host;
  CRastrixFilter filter{0};
};

// Buffer procedures count as present only when the record has a table whose count reaches five and
// every one of the five is present. A count of 4, a removed third entry or a null table each fail.
TEST_F(HostBuffersTest, NeedsAllFiveProceduresWithinTheCount) {
  EXPECT_TRUE(filter.HasBufferProcs());
  host.BufferProcs().SetCount(4);
  EXPECT_FALSE(filter.HasBufferProcs());
  host.BufferProcs().SetCount(5);
  host.BufferProcs().Remove(3);
  EXPECT_FALSE(filter.HasBufferProcs());
  host.Record().bufferProcs = nullptr;
  EXPECT_FALSE(filter.HasBufferProcs());
}

// Each wrapper hands the id straight to its procedure, as the host's call log shows. The space
// query carries no id and is logged with null. Locking returns whatever the host gives back, here
// the id itself.
TEST_F(HostBuffersTest, PassesEachCallThroughToItsProcedure) {
  HostBufferId id = filter.AllocateHostBuffer(64);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(filter.LockHostBuffer(id, true), id);
  filter.UnlockHostBuffer(id);
  filter.FreeHostBuffer(id);
  filter.FreeHostBuffer(nullptr);  // nothing to free: the host is not called
  host.bufferSpace = 12345;
  EXPECT_EQ(filter.GetHostBufferSpace(), 12345);
  const std::vector<std::pair<std::string, void*>> expected = {
      {"allocate", nullptr}, {"lock", id}, {"unlock", id}, {"free", id}, {"space", nullptr}};
  EXPECT_EQ(host.bufferCalls, expected);
}

// A host error (-50 here) is raised unchanged. A null buffer returned without an error, or a
// missing allocate procedure (entry 1 removed), raises -108 instead.
TEST_F(HostBuffersTest, AllocationRaisesTheHostsCodeOrMemFull) {
  host.bufferAllocateError = -50;
  EXPECT_EQ(AllocationError(64), -50);
  host.bufferAllocateError = 0;
  host.bufferAllocateGivesNull = true;
  EXPECT_EQ(AllocationError(64), -108);
  host.BufferProcs().Remove(1);
  EXPECT_EQ(AllocationError(64), -108);
}

// With a count of 0, lock gives null, unlock and free do nothing, and the space reads 0. The
// host's procedures are never called.
TEST_F(HostBuffersTest, MissingProceduresGiveNeutralResults) {
  host.BufferProcs().SetCount(0);
  int local = 0;
  EXPECT_EQ(filter.LockHostBuffer(&local, false), nullptr);
  filter.UnlockHostBuffer(&local);
  filter.FreeHostBuffer(&local);
  EXPECT_EQ(filter.GetHostBufferSpace(), 0);
  EXPECT_TRUE(host.bufferCalls.empty());
}

}  // namespace
}  // namespace Vireo
