// Suites through the basic suite: the host's buffer suite with its accounting,
// suites offered by a test, refusal and retry.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/standin/host_fixture.h"

namespace {

using Standin::kBufferSuiteName;

using Suites = ScriptedHostTest;

// Follows the host's buffer suite order: make, dispose, size, space.
struct BufferSuite {
  void* (*make)(uint32_t*, uint32_t);
  void (*dispose)(void**);
  uint32_t (*size)(void*);
  uint32_t (*space)();
};

// Copies the suite's first four pointers into typed fields.
BufferSuite Unpack(const void* suite) {
  BufferSuite procs{};
  std::memcpy(&procs, suite, sizeof procs);
  return procs;
}

TEST_F(Suites, BufferSuiteHandsOutAndCountsBlocks) {
  // 1000 bytes: the 600-byte block leaves 400, the second block gets its minimum of 300, and the
  // last request, with a minimum of 200, finds 100 and is refused.
  host_.suiteBufferSpace = 1000;
  host_.BeginRun();
  During(2, [](Scripted::HostSide& side) {
    const void* suite = nullptr;
    ASSERT_EQ(side.AcquireSuite(kBufferSuiteName, 1, &suite), 0);
    BufferSuite procs = Unpack(suite);
    uint32_t size = 600;
    void* first = procs.make(&size, 100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(size, 600u);
    EXPECT_EQ(procs.size(first), 600u);
    EXPECT_EQ(procs.space(), 400u);
    size = 600;
    void* second = procs.make(&size, 300);  // only the minimum fits
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(size, 300u);
    size = 600;
    EXPECT_EQ(procs.make(&size, 200), nullptr);
    procs.dispose(&first);
    EXPECT_EQ(first, nullptr);
  });
  // The undisposed second block is noted only here, so this must come before Problems is read.
  host_.CheckRunEnd();
  Standin::BufferUse use = host_.SuiteBuffers();
  EXPECT_EQ(use.made, 2);
  EXPECT_EQ(use.disposed, 1);
  EXPECT_EQ(use.refused, 1);
  EXPECT_NE(Problems().find("1 buffer suite block(s) never disposed"), std::string::npos)
      << Problems();
}

TEST_F(Suites, UnknownSuiteIsRefusedAndAnOfferedOneIsHandedOut) {
  // Static so that the lambda needs no capture and converts to a function pointer.
  static int calls = 0;
  void (*probe)() = [] { ++calls; };
  void* address = nullptr;
  std::memcpy(&address, &probe, sizeof address);
  // The probe is the suite's second pointer, read at offset 8 on 8-byte pointers.
  host_.Suites().Offer("HS KeyString Suite", 1, {nullptr, address});
  host_.Suites().RefuseAt("HS KeyString Suite", 1, 1);
  host_.BeginRun();
  During(2, [](Scripted::HostSide& side) {
    // Starts non-null so the test shows that the refusal writes null.
    const void* suite = &side;
    EXPECT_NE(side.AcquireSuite("No Such Suite", 1, &suite), 0);
    EXPECT_EQ(suite, nullptr);
    EXPECT_NE(side.AcquireSuite("HS KeyString Suite", 1, &suite), 0);  // refused once
    ASSERT_EQ(side.AcquireSuite("HS KeyString Suite", 1, &suite), 0);
    void (*second)() = nullptr;
    std::memcpy(&second, static_cast<const uint8_t*>(suite) + 8, sizeof second);
    second();
    EXPECT_EQ(side.ReleaseSuite("HS KeyString Suite", 1), 0);
    EXPECT_NE(side.ReleaseSuite("No Such Suite", 1), 0);
  });
  EXPECT_EQ(calls, 1);
  Standin::SuiteUse use = host_.Suites().Use("HS KeyString Suite", 1);
  EXPECT_EQ(use.acquired, 1);
  EXPECT_EQ(use.refused, 1);
  EXPECT_EQ(use.released, 1);
  EXPECT_EQ(host_.Suites().Requests().size(), 3u);
  // Releasing the unknown suite is noted as never acquired.
  EXPECT_NE(Problems().find("\"No Such Suite\" 1, which was never acquired"), std::string::npos)
      << Problems();
}

TEST_F(Suites, RemovedBufferSuiteProcedureIsANullEntry) {
  // The slot of the removed procedure is left null, while make is still filled.
  host_.Faults().Remove(Standin::Proc::kSuiteBufferDispose);
  host_.BeginRun();
  During(2, [](Scripted::HostSide& side) {
    const void* suite = nullptr;
    ASSERT_EQ(side.AcquireSuite(kBufferSuiteName, 1, &suite), 0);
    EXPECT_NE(Unpack(suite).make, nullptr);
    EXPECT_EQ(Unpack(suite).dispose, nullptr);
  });
}

}  // namespace
