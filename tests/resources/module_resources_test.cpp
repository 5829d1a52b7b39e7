// Reads the resources back out of the built Windows module and compares them,
// field by field, with what the host must find.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "tests/resources/byte_reader.h"
#include "tests/resources/expected_resources.h"
#include "tests/resources/pe_resources.h"
#include "tests/resources/version_info.h"

namespace ResourceTest {
namespace {

constexpr std::uint16_t kEnglishUs = 1033;
constexpr std::uint16_t kStringTable = 6;
constexpr std::uint16_t kVersion = 16;
constexpr std::uint16_t kManifest = 24;

ResourceKey Id(std::uint16_t id) {
  return {false, id, {}};
}
ResourceKey Name(std::string name) {
  return {true, 0, std::move(name)};
}

class ModuleResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    resources_ = new std::vector<Resource>(ReadPeResources(ReadFileBytes(FRINGE_MODULE_FILE)));
  }
  static void TearDownTestSuite() {
    delete resources_;
    resources_ = nullptr;
  }

  static const Resource& Find(const ResourceKey& type, const ResourceKey& name) {
    for (const Resource& r : *resources_) {
      if (r.type == type && r.name == name) return r;
    }
    throw std::runtime_error("no resource " + type.ToString() + "/" + name.ToString());
  }

  static std::vector<Resource>* resources_;
};

std::vector<Resource>* ModuleResources::resources_ = nullptr;

TEST_F(ModuleResources, HoldsExactlyTheListedResourcesAllInEnglishUs) {
  std::set<std::string> found;
  for (const Resource& r : *resources_) {
    EXPECT_EQ(r.language, kEnglishUs) << r.type.ToString() << "/" << r.name.ToString();
    EXPECT_TRUE(found.insert(r.type.ToString() + "/" + r.name.ToString()).second)
        << "twice: " << r.type.ToString() << "/" << r.name.ToString();
  }
  const std::set<std::string> expected = {"PIPL/#16000", "AETE/#128", "KSTR/SHAREDVIREOSTRINGS.TXT",
                                          "#6/#1",       "#6/#63",    "#6/#64",
                                          "#16/#1",      "#24/#2"};
  EXPECT_EQ(found, expected);
}

// The expected bytes are built field by field from the published tables, so
// one comparison of the whole resource checks every field.
TEST_F(ModuleResources, PropertyListAndTerminologyHoldExactlyTheExpectedBytes) {
  EXPECT_EQ(Find(Name("PIPL"), Id(16000)).data, ExpectedPropertyList());
  EXPECT_EQ(Find(Name("AETE"), Id(128)).data, ExpectedTerminology());
}

TEST_F(ModuleResources, KeyStringDictionaryIsAByteOrderMarkWithoutEntries) {
  EXPECT_EQ(Find(Name("KSTR"), Name("SHAREDVIREOSTRINGS.TXT")).data, (Bytes{0xFE, 0xFF}));
}

TEST_F(ModuleResources, StringTableHoldsQuotedTextsUnderTheListedIdentifiers) {
  std::map<int, std::string> texts;
  for (const std::uint16_t block : {std::uint16_t{1}, std::uint16_t{63}, std::uint16_t{64}}) {
    const Bytes& data = Find(Id(kStringTable), Id(block)).data;
    ByteReader reader(data);
    for (int slot = 0; slot < 16; ++slot) {
      const std::size_t units = reader.U16();
      std::string text;
      for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t unit = reader.U16();
        ASSERT_LT(unit, 0x80) << "non-ASCII text in block " << block;
        text.push_back(static_cast<char>(unit));
      }
      if (units > 0) texts[(block - 1) * 16 + slot] = text;
    }
    EXPECT_TRUE(reader.AtEnd() || reader.Remaining() < 2) << "block " << block;
  }
  std::set<int> ids;
  for (const auto& [id, text] : texts) ids.insert(id);
  std::set<int> expected = {2, 1000, 1002};
  for (int id = 1004; id <= 1019; ++id) expected.insert(id);
  EXPECT_EQ(ids, expected);

  EXPECT_EQ(texts[2], "\"Fringe Scan\"");
  for (const auto& [id, text] : texts) {
    SCOPED_TRACE(testing::Message() << "string " << id);
    ASSERT_GE(text.size(), 3U);
    EXPECT_EQ(text.front(), '"');
    EXPECT_EQ(text.back(), '"');
    EXPECT_EQ(std::count(text.begin(), text.end(), '"'), 2);
    EXPECT_LE(text.size(), 80U);  // short, plain texts
  }
}

TEST_F(ModuleResources, VersionInformationNamesFringeOneZeroZeroOne) {
  const VersionNode root = ParseVersionInfo(Find(Id(kVersion), Id(1)).data);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");
  ASSERT_EQ(root.value.size(), 52U);
  ByteReader fixed(root.value);
  EXPECT_EQ(fixed.U32(), 0xFEEF04BDU);
  fixed.Skip(4);                        // structure version
  EXPECT_EQ(fixed.U32(), 0x00010000U);  // file version 1.0
  EXPECT_EQ(fixed.U32(), 0x00000001U);  // .0.1
  EXPECT_EQ(fixed.U32(), 0x00010000U);  // product version 1.0
  EXPECT_EQ(fixed.U32(), 0x00000001U);  // .0.1
  EXPECT_EQ(fixed.U32(), 0x3FU);        // flag mask
  EXPECT_EQ(fixed.U32(), 0U);           // flags
  EXPECT_EQ(fixed.U32(), 0x40004U);     // operating system
  EXPECT_EQ(fixed.U32(), 2U);           // a library
  EXPECT_EQ(fixed.U32(), 0U);           // subtype
  EXPECT_EQ(fixed.U32(), 0U);           // date
  EXPECT_EQ(fixed.U32(), 0U);

  const VersionNode& strings = Child(Child(root, "StringFileInfo"), "040904b0");
  std::map<std::string, std::string> values;
  for (const VersionNode& entry : strings.children) {
    EXPECT_TRUE(entry.isText) << entry.key;
    values[entry.key] = entry.text;
  }
  const std::map<std::string, std::string> expected = {
      {"CompanyName", "Halden"},          {"FileDescription", "Fringe"},
      {"FileVersion", "1, 0, 0, 1"},      {"InternalName", "Fringe"},
      {"OriginalFilename", "Fringe.9zf"}, {"ProductName", "Halden Fringe"},
      {"ProductVersion", "1, 0, 0, 1"}};
  EXPECT_EQ(values, expected);

  const VersionNode& translation = Child(Child(root, "VarFileInfo"), "Translation");
  EXPECT_EQ(translation.value, (Bytes{0x09, 0x04, 0xB0, 0x04}));  // 0x0409, code page 1200
}

TEST_F(ModuleResources, ManifestCarriesOnlyTheTrustInformation) {
  const Bytes& data = Find(Id(kManifest), Id(2)).data;
  const std::string text(data.begin(), data.end());
  EXPECT_NE(text.find("<trustInfo"), std::string::npos);
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos);
  EXPECT_EQ(text.find("<dependency"), std::string::npos);
  EXPECT_EQ(text.find("<file"), std::string::npos);
  EXPECT_EQ(text.find("<compatibility"), std::string::npos);
}

}  // namespace
}  // namespace ResourceTest
