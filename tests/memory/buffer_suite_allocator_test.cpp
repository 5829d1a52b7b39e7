// Tile blocks drawn from the host's buffer suite and given back to it.
#include "module/host/buffer_suite_allocator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace Vireo {
namespace {

// Records the sizes each fake procedure received and the blocks it disposed of. fail makes
// NewBuffer return null. shortBy is taken off the size that NewBuffer writes back.
struct SuiteLog {
  std::vector<std::uint32_t> requested;
  std::vector<std::uint32_t> minimum;
  std::vector<void*> disposed;
  bool fail = false;
  std::uint32_t shortBy = 0;  // hands out less than asked for
};
// A global, because the procedures are plain function pointers with no context argument. The
// fixture points it at its own log in SetUp and clears it in TearDown.
SuiteLog* suiteLog = nullptr;

// Reports the size it actually hands out through requestedSize: with shortBy 1, a request for 512
// is written back as 511. A size of 0 is turned into 1 so that malloc does not answer with a null
// that would look like a failure.
void* NewBuffer(std::uint32_t* requestedSize, std::uint32_t minimumSize) {
  suiteLog->requested.push_back(*requestedSize);
  suiteLog->minimum.push_back(minimumSize);
  if (suiteLog->fail) return nullptr;
  *requestedSize -= suiteLog->shortBy;
  return std::malloc(*requestedSize == 0 ? 1 : *requestedSize);
}

// Takes the address of the caller's pointer, frees the block and clears that pointer.
void DisposeBuffer(void** buffer) {
  suiteLog->disposed.push_back(*buffer);
  std::free(*buffer);
  *buffer = nullptr;
}

class BufferSuiteAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    suiteLog = &log;
    // The suite's procedure positions count from 1, hence the -1. Every other slot of the
    // value-initialised table stays null.
    suite[kBufferSuiteNewPosition - 1] = reinterpret_cast<const void*>(&NewBuffer);
    suite[kBufferSuiteDisposePosition - 1] = reinterpret_cast<const void*>(&DisposeBuffer);
  }
  void TearDown() override { suiteLog = nullptr; }

  SuiteLog log;
  std::array<const void*, 4> suite{};
};

TEST_F(BufferSuiteAllocatorTest, AsksForTheSizeAsRequestAndMinimumAndDisposesByAddress) {
  CBufferSuiteAllocator allocator(suite.data());
  void* block = allocator.Allocate(4096);
  ASSERT_NE(block, nullptr);
  // The one size is passed as both the requested and the minimum size.
  EXPECT_EQ(log.requested, std::vector<std::uint32_t>{4096});
  EXPECT_EQ(log.minimum, std::vector<std::uint32_t>{4096});
  allocator.Free(block);
  EXPECT_EQ(log.disposed, std::vector<void*>{block});
  // A null block reaches no procedure, so the dispose log keeps its single entry.
  allocator.Free(nullptr);
  EXPECT_EQ(log.disposed.size(), 1U);
}

TEST_F(BufferSuiteAllocatorTest, PassesAFailureOnAndRefusesABufferSmallerThanAskedFor) {
  CBufferSuiteAllocator allocator(suite.data());
  log.fail = true;
  EXPECT_EQ(allocator.Allocate(256), nullptr);
  log.fail = false;
  log.shortBy = 1;
  // The suite reports 511 bytes for a request of 512. The allocator answers null and hands the
  // short buffer back to the suite.
  EXPECT_EQ(allocator.Allocate(512), nullptr);
  EXPECT_EQ(log.disposed.size(), 1U);  // and gives it straight back
}

TEST_F(BufferSuiteAllocatorTest, DoesNothingWithoutTheProcedures) {
  // Every slot is null, so Allocate gives null and Free calls nothing. NewBuffer never runs, and
  // its log stays empty.
  suite = {};
  CBufferSuiteAllocator allocator(suite.data());
  EXPECT_EQ(allocator.Allocate(256), nullptr);
  int local = 0;
  allocator.Free(&local);  // no dispose procedure: nothing is called
  EXPECT_TRUE(log.requested.empty());
  // A null table is handled like a table with no procedures.
  CBufferSuiteAllocator without(nullptr);
  EXPECT_EQ(without.Allocate(256), nullptr);
}

}  // namespace
}  // namespace Vireo
