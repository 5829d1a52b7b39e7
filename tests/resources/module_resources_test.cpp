// The resources of the built Windows module as a host finds them: through the
// system loader, every resource of the file, compared with what the host must
// find there.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/test_paths.h"

namespace ResourceTest {
namespace {

// Language identifier 0x0409, the same English (US) that the version information's translation
// names.
constexpr WORD kEnglishUs = 1033;

using Bytes = std::vector<uint8_t>;

// The bytes a reference file in ref/ spells out: two-digit hex bytes, text in
// double quotes, and comments from '#' to the end of the line.
Bytes ReferenceBytes(const std::string& name) {
  // FRINGE_RESOURCES_REF joins "/" by literal concatenation before the name is appended.
  std::ifstream in(TestPath(FRINGE_RESOURCES_REF "/" + name));
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // A missing or unreadable file reads as empty. This check flags it, and the empty result then
  // fails the comparison as well.
  EXPECT_FALSE(text.empty()) << name;
  Bytes bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#') {
      // Jumps to the newline, or to the end if the comment ends the file, and the loop's increment
      // steps past it.
      i = std::min(text.find('\n', i), text.size());
    } else if (text[i] == '"') {
      // Quoted text is copied byte for byte without the quotes, and i is left on the closing
      // quote.
      const size_t end = text.find('"', i + 1);
      bytes.insert(bytes.end(), text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   text.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    } else if (std::isxdigit(static_cast<unsigned char>(text[i])) != 0) {
      // Two characters are read as one hex byte: i++ moves past the first and the loop's increment
      // past the second, so "4D 5A" gives 0x4D, 0x5A. Spaces, newlines and any other characters
      // are ignored.
      bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i++, 2), nullptr, 16)));
    }
  }
  return bytes;
}

std::wstring Widen(const std::string& text) {
  // Each char maps to one wide unit, which leaves ASCII text unchanged.
  return {text.begin(), text.end()};
}

// A resource type or name as the loader hands it over: "#<id>" or the name.
std::string KeyText(const wchar_t* key) {
  // Integer identifiers arrive as pointer values below 0x10000, so type 6 becomes "#6". String
  // names are narrowed one unit at a time.
  if (IS_INTRESOURCE(key)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(key));
  std::string text;
  for (; *key != 0; ++key) text.push_back(static_cast<char>(*key));
  return text;
}

// "type/name" -> the language and bytes of every resource the loader finds.
using Found = std::map<std::string, std::vector<std::pair<WORD, Bytes>>>;

BOOL CALLBACK OnLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                         LONG_PTR found) {
  // If any step fails the bytes stay empty, but the copy is still recorded, so the language and
  // count checks still see it.
  HRSRC resource = FindResourceExW(module, type, name, language);
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const auto* bytes =
      static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  Bytes data;
  if (bytes != nullptr) data.assign(bytes, bytes + SizeofResource(module, resource));
  (*reinterpret_cast<Found*>(found))[KeyText(type) + "/" + KeyText(name)].emplace_back(language,
                                                                                       data);
  // TRUE keeps the enumeration going, so every language of every name is visited.
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
  // Types lead to names, and names lead to languages. The map pointer travels through the LONG_PTR
  // parameter at each level.
  return EnumResourceLanguagesW(module, type, name, OnLanguage, found);
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR found) {
  return EnumResourceNamesW(module, type, OnName, found);
}

class ModuleResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Loaded as a data file and image resource, the module is mapped for its resources without
    // running any of its code. The map is filled once and shared by every test of the suite.
    HMODULE module = LoadLibraryExW(Widen(FRINGE_MODULE_FILE).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    EnumResourceTypesW(module, OnType, reinterpret_cast<LONG_PTR>(&found_));
    FreeLibrary(module);
  }

  // The bytes of the one resource of that type and name.
  static Bytes Data(const std::string& key) {
    const auto it = found_.find(key);
    // A missing resource, or one present in several languages, gives empty bytes, so a comparison
    // against expected content fails.
    if (it == found_.end() || it->second.size() != 1) return {};
    return it->second[0].second;
  }

  static Found found_;
};

Found ModuleResources::found_;

// The map comparison fails on any extra or missing key, on a second copy and on any language other
// than 1033.
TEST_F(ModuleResources, HoldsExactlyTheListedResourcesOnceEachInEnglishUs) {
  std::map<std::string, std::vector<WORD>> languages;
  for (const auto& [key, copies] : found_) {
    for (const auto& copy : copies) languages[key].push_back(copy.first);
  }
  const std::vector<WORD> once = {kEnglishUs};
  // In the system's numbered types, #6 entries are string-table blocks, #16 is version information
  // and #24 is the manifest.
  const std::map<std::string, std::vector<WORD>> expected = {
      {"PIPL/#16000", once}, {"AETE/#128", once}, {"KSTR/SHAREDVIREOSTRINGS.TXT", once},
      {"#6/#1", once},       {"#6/#63", once},    {"#6/#64", once},
      {"#16/#1", once},      {"#24/#2", once}};
  EXPECT_EQ(languages, expected);
}

// The reference files spell out every field, so one comparison of the whole
// resource checks every field.
TEST_F(ModuleResources, PropertyListTerminologyAndDictionaryHoldExactlyTheExpectedBytes) {
  EXPECT_EQ(Data("PIPL/#16000"), ReferenceBytes("property_list.hex"));
  EXPECT_EQ(Data("AETE/#128"), ReferenceBytes("terminology.hex"));
  // 0xFE 0xFF is the big-endian UTF-16 byte-order mark alone.
  EXPECT_EQ(Data("KSTR/SHAREDVIREOSTRINGS.TXT"), (Bytes{0xFE, 0xFF}));  // no entries
}

TEST_F(ModuleResources, StringTableHoldsQuotedTextsUnderTheListedIdentifiers) {
  // A block holds 16 strings, each its count of UTF-16 units, then the units.
  std::map<int, std::string> texts;
  // Block n holds identifiers (n - 1) * 16 to (n - 1) * 16 + 15. So block 1 holds 2, block 63
  // holds 1000 to 1007 and block 64 holds 1008 to 1019.
  for (const int block : {1, 63, 64}) {
    const Bytes data = Data("#6/#" + std::to_string(block));
    size_t at = 0;
    const auto unit = [&data, &at] {
      // Past the end this yields 0 but still advances at, so a truncated block ends its strings
      // early and the check below sees at beyond the size.
      const auto value = at + 1 < data.size() ? data[at] | (data[at + 1] << 8) : 0;
      at += 2;
      return value;
    };
    for (int slot = 0; slot < 16; ++slot) {
      std::string text;
      for (int units = unit(); units > 0; --units) text.push_back(static_cast<char>(unit()));
      // Empty slots are skipped, so only identifiers with text enter the map.
      if (!text.empty()) texts[(block - 1) * 16 + slot] = text;
    }
    EXPECT_LE(at, data.size()) << "block " << block << " cut short";
  }
  std::vector<int> ids = {2, 1000, 1002};
  for (int id = 1004; id <= 1019; ++id) ids.push_back(id);
  // 3 + 16 = 19 identifiers. Equal sizes plus the presence loop mean no other identifier has text.
  ASSERT_EQ(texts.size(), ids.size());
  for (const int id : ids) EXPECT_TRUE(texts.count(id)) << "no string " << id;
  EXPECT_EQ(texts[2], "\"Fringe Scan\"");
  for (const auto& [id, text] : texts) {
    // Short, plain, quoted texts.
    EXPECT_TRUE(text.size() >= 3 && text.size() <= 80 && text.front() == '"' &&
                text.back() == '"' && std::count(text.begin(), text.end(), '"') == 2 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c > 0; }))
        << id << ": " << text;
  }
}

TEST_F(ModuleResources, VersionInformationNamesFringeOneZeroZeroOne) {
  const std::wstring file = Widen(FRINGE_MODULE_FILE);
  // A size of 0 signals failure and leaves the buffer empty.
  std::vector<uint8_t> info(GetFileVersionInfoSizeW(file.c_str(), nullptr));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  // The returned pointer points into info, so it stays valid only while info lives.
  const auto value = [&info](const std::string& path, UINT& size) -> const void* {
    void* data = nullptr;
    return VerQueryValueW(info.data(), Widen(path).c_str(), &data, &size) ? data : nullptr;
  };
  UINT size = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value("\\", size));
  ASSERT_TRUE(fixed != nullptr && size == sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(std::tuple(fixed->dwSignature, fixed->dwFileVersionMS, fixed->dwFileVersionLS,
                       fixed->dwProductVersionMS, fixed->dwProductVersionLS, fixed->dwFileFlagsMask,
                       fixed->dwFileFlags, fixed->dwFileOS, fixed->dwFileType, fixed->dwFileSubtype,
                       fixed->dwFileDateMS, fixed->dwFileDateLS),
            std::tuple(0xFEEF04BDUL, 0x00010000UL, 1UL, 0x00010000UL, 1UL, 0x3FUL, 0UL,
                       DWORD{VOS_NT_WINDOWS32}, DWORD{VFT_DLL}, 0UL, 0UL, 0UL));

  const std::map<std::string, std::string> expected = {
      {"CompanyName", "Halden"},          {"FileDescription", "Fringe"},
      {"FileVersion", "1, 0, 0, 1"},      {"InternalName", "Fringe"},
      {"OriginalFilename", "Fringe.9zf"}, {"ProductName", "Halden Fringe"},
      {"ProductVersion", "1, 0, 0, 1"}};
  for (const auto& [key, text] : expected) {
    // 040904b0 is language 0x0409 with code page 0x04b0, which is 1200, matching the translation
    // checked below.
    const auto* units =
        static_cast<const wchar_t*>(value("\\StringFileInfo\\040904b0\\" + key, size));
    ASSERT_NE(units, nullptr) << key;
    EXPECT_EQ(std::wstring(units), Widen(text)) << key;
  }
  // English (US) in Unicode: 0x0409, code page 1200.
  const auto* translation = static_cast<const WORD*>(value("\\VarFileInfo\\Translation", size));
  // 4 bytes is exactly one language and code-page pair.
  ASSERT_TRUE(translation != nullptr && size == 4);
  EXPECT_EQ(std::pair(translation[0], translation[1]), std::pair(WORD{0x0409}, WORD{1200}));
}

TEST_F(ModuleResources, ManifestCarriesOnlyTheTrustInformation) {
  const Bytes data = Data("#24/#2");
  // The manifest bytes are searched as plain text for elements that must and must not appear.
  const std::string text(data.begin(), data.end());
  EXPECT_NE(text.find("<trustInfo"), std::string::npos);
  EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
            std::string::npos);
  for (const char* absent : {"<dependency", "<file", "<compatibility"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
}  // namespace ResourceTest
