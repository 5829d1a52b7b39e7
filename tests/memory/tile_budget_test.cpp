// The share of memory the framework's heap may hold, as rows of
// {machine, buffer space -> budget}.
#include "module/host/tile_budget.h"

#include <gtest/gtest.h>

#include "tests/support/sizes.h"

namespace Vireo {
namespace {

TEST(TileBudget, FollowsTheBufferSpaceBetweenThirtyTwoMegabytesAndThreeGigabytes) {
  const struct {
    std::uint64_t machine;
    std::uint32_t space;
    std::uint64_t budget;
  } rows[] = {
      {16 * kGiB, 100 * kMiB, 100 * kMiB},
      {16 * kGiB, 8 * kMiB, 32 * kMiB},
      {16 * kGiB, 0, 32 * kMiB},
      {16 * kGiB, 32 * kMiB - 1, 32 * kMiB},
      {16 * kGiB, 2 * kGiB, 2 * kGiB},
      // Never beyond 3 GiB or half the machine.
      {16 * kGiB, 0xFFFFFFFFU, 3 * kGiB},
      {64 * kGiB, 0xFFFFFFFFU, 3 * kGiB},  // a negative space, -1
      {2 * kGiB, 2 * kGiB, 1 * kGiB},
      {4 * kGiB, 100 * kMiB, 100 * kMiB},
      // A small machine stays at 32 MiB.
      {48 * kMiB, 1 * kGiB, 32 * kMiB},
      {0, 1 * kGiB, 32 * kMiB},
      {0, 0, 32 * kMiB},
      // A negative space compares by its unsigned bits: 0x80000000 reads as
      // 2 GiB, below the ceiling, so it stands; 0xC0000000 does not.
      {64 * kGiB, 0x80000000U, 2 * kGiB},
      {64 * kGiB, 0xC0000000U, 3 * kGiB},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ComputeTileBudget(row.machine, row.space), row.budget)
        << row.machine << " bytes, space " << row.space;
  }
}

}  // namespace
}  // namespace Vireo
