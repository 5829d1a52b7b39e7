// Host properties: simple values, unknown keys, writes. Complex values handed
// over as handles are a row of the misuse table.
#include <gtest/gtest.h>

#include "standin/fourcc.h"
#include "tests/standin/scripted_module.h"

namespace {

using Standin::FourCC;
using Properties = ScriptedHostTest;

// The same signature that the misuse table's property rows use.
constexpr uint32_t kSignature = FourCC("9ZKT");

TEST_F(Properties, SimpleValuesAndUnknownKeys) {
  // Stored before BeginRun, so it is in place for the module's first call.
  host_.Properties().Set(kSignature, FourCC("UIBR"), 0, {3, std::nullopt});
  host_.BeginRun();
  // Selector 1, unlike the selector 3 that the misuse table uses by default.
  During(1, [](Scripted::HostSide& side) {
    intptr_t value = -1;
    void* handle = nullptr;
    EXPECT_EQ(side.GetProperty(kSignature, FourCC("UIBR"), 0, &value, &handle), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(handle, nullptr);
    // A known key that was never set succeeds with 0, which replaces the 3 still held in value.
    EXPECT_EQ(side.GetProperty(kSignature, FourCC("LGTB"), 0, &value, &handle), 0);
    EXPECT_EQ(value, 0);
    EXPECT_NE(side.GetProperty(kSignature, FourCC("what"), 0, &value, &handle), 0);
    EXPECT_NE(side.GetProperty(FourCC("else"), FourCC("UIBR"), 0, &value, &handle), 0);
    EXPECT_EQ(side.SetProperty(kSignature, FourCC("wtch"), 0, 1), 0);
    EXPECT_EQ(side.GetProperty(kSignature, FourCC("wtch"), 0, &value, &handle), 0);
    EXPECT_EQ(value, 1);
  });
  // Only the module's SetProperty is counted as a write; the host-side Set is not.
  ASSERT_EQ(host_.Properties().Writes().size(), 1u);
  EXPECT_EQ(host_.Properties().Writes()[0].key, FourCC("wtch"));
}

}  // namespace
