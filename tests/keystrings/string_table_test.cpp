// The key-string cache: keys of one bucket kept apart, re-entered keys
// replaced.
#include "module/core/string_table.h"

#include <gtest/gtest.h>

#include <string>

namespace Vireo {
namespace {

TEST(CStringTable, KeepsKeysOfOneBucketApartAndReplacesAKeyEnteredAgain) {
  const std::string a = "a";
  const std::string nulA("\0a", 2);  // same bucket, different length
  ASSERT_EQ(CStringTable::BucketOf(a), CStringTable::BucketOf(nulA));
  CStringTable table;
  table.Insert(a, "first");
  EXPECT_EQ(table.Find(nulA), nullptr);
  table.Insert(nulA, "second");
  table.Insert("/Vireo/Reporter/Title", "Error");
  table.Insert("/Vireo/Reporter/Title", "Fehler");
  EXPECT_EQ(table.Size(), 3U);
  ASSERT_TRUE(table.Find(a) && table.Find(nulA) && table.Find("/Vireo/Reporter/Title"));
  EXPECT_EQ(*table.Find(a), "first");
  EXPECT_EQ(*table.Find(nulA), "second");
  EXPECT_EQ(*table.Find("/Vireo/Reporter/Title"), "Fehler");
  EXPECT_EQ(table.Find("b"), nullptr);
}

}  // namespace
}  // namespace Vireo
