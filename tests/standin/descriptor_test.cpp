// The descriptor's bytes. A write pass, token misuse and failing puts are rows
// of the misuse table; an earlier descriptor replaced in the block is end to end.
#include <gtest/gtest.h>

#include <cmath>

#include "standin/descriptor.h"
#include "standin/fourcc.h"
#include "tests/support/bits.h"

namespace {

using Standin::Descriptor;
using Standin::FourCC;

using TestSupport::Bits;

TEST(DescriptorBytes, RoundTripKeepsOrderKindsAndEveryBit) {
  Descriptor descriptor;
  descriptor.PutFloat(FourCC("angl"), -0.0);
  descriptor.PutInteger(FourCC("conf"), -129);
  descriptor.PutFloat(FourCC("nan "), std::nan("7"));
  descriptor.PutInteger(FourCC("pt1v"), 2147483647);
  std::string problem;
  auto back = Descriptor::Parse(descriptor.Serialize(), &problem);
  ASSERT_TRUE(back) << problem;
  EXPECT_EQ(back->Keys(), descriptor.Keys());
  EXPECT_EQ(Bits(*back->Float(FourCC("angl"))), Bits(-0.0));
  EXPECT_EQ(Bits(*back->Float(FourCC("nan "))), Bits(std::nan("7")));
  EXPECT_EQ(back->Integer(FourCC("conf")), -129);
  EXPECT_EQ(back->Integer(FourCC("pt1v")), 2147483647);
  EXPECT_FALSE(back->Integer(FourCC("angl")));  // a float is not an integer
  EXPECT_FALSE(back->Float(FourCC("conf")));    // nor an integer a float
}

TEST(DescriptorBytes, DamagedBytesAreRefused) {
  Descriptor descriptor;
  descriptor.PutInteger(FourCC("conf"), 1);
  std::vector<uint8_t> bytes = descriptor.Serialize();
  std::string problem;
  EXPECT_FALSE(Descriptor::Parse({bytes.begin(), bytes.end() - 1}, &problem));
  bytes[12] ^= 0xFF;  // the item's kind
  EXPECT_FALSE(Descriptor::Parse(bytes, &problem));
  EXPECT_FALSE(Descriptor::Parse({}, &problem));
}

}  // namespace
