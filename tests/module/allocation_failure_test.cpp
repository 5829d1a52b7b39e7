// Creation of the filter object when memory runs out: the program's allocator
// is replaced here so that a chosen allocation fails. The module is linked in
// and driven by the stand-in host, which sees whatever it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "module/core/service.h"
#include "module/host/entry_point.h"
#include "module/host/rastrix_filter.h"
#include "standin/host.h"
#include "tests/support/test_environment.h"

namespace {
// Counts down allocations while armed; the one that reaches zero fails.
int g_allocationsUntilFailure = 0;
bool g_failNextCall = false;

// The module's entry, arming the failure for the module's own allocations only.
void Entry(int16_t selector, void* record, intptr_t* data, int16_t* result) {
  if (g_failNextCall) g_allocationsUntilFailure = 1;
  g_failNextCall = false;
  ENTRYPOINT1(selector, record, data, result);
  g_allocationsUntilFailure = 0;
}
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (g_allocationsUntilFailure > 0 && --g_allocationsUntilFailure == 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

// Every other form of new and delete goes through the same pair, so that no
// block is made by one allocator and freed by another. All stay out of line:
// inlined, GCC sees malloc() paired with delete, or new with free(), and warns.
[[gnu::noinline]] void* operator new[](std::size_t size) {
  return operator new(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, std::size_t /*size*/) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept {
  std::free(block);
}
[[gnu::noinline]] void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept {
  std::free(block);
}

namespace {

TEST(AllocationFailureTest, AnObjectThatCannotBeMadeAnswersOneAndLeavesNothing) {
  FringeTest::AlertCapture alerts;
  auto module = Standin::Module::Wrap(&Entry, "linked-in module");
  // The first allocation of the prepare and about selectors is the filter object.
  for (int16_t selector : {Standin::kPrepare, Standin::kAbout}) {
    Standin::Host host(*module, Standin::Document(30, 30, 1));
    host.BeginRun();
    g_failNextCall = true;
    EXPECT_EQ(host.Call(selector), 1) << selector;
    EXPECT_EQ(Vireo::CRastrixFilter::Current(), nullptr) << selector;
    EXPECT_TRUE(Vireo::NoLiveServices()) << selector;
    // Memory back: the next run makes its object as usual.
    EXPECT_EQ(host.Run().results[Standin::kFinish], 0) << selector;
    EXPECT_EQ(Vireo::CRastrixFilter::Current(), nullptr) << selector;
    EXPECT_TRUE(host.Problems().Empty()) << host.Problems().Text();
  }
}

}  // namespace
