// Cross-checks the resource reader against the system loader: every resource
// the reader finds in the module file is what Windows itself hands out.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/resources/pe_resources.h"

namespace ResourceTest {
namespace {

// Each byte becomes one wide character, so the result matches the narrow text only for ASCII paths
// and names.
std::wstring Widen(const std::string& text) {
  return {text.begin(), text.end()};
}

// Every resource the file reader lists must be found by the loader under the same type, name and
// language, with the same size and the same bytes.
TEST(WindowsLoader, ServesTheSameBytesAsTheFileReader) {
  const std::vector<Resource> resources = ReadPeResources(ReadFileBytes(FRINGE_MODULE_FILE));
  // A reader that finds nothing would leave the loop below with nothing to check.
  ASSERT_FALSE(resources.empty());
  // Loading as a data file and image resource maps the module only for resource lookup, so none of
  // its code runs.
  HMODULE module = LoadLibraryExW(Widen(FRINGE_MODULE_FILE).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  for (const Resource& r : resources) {
    SCOPED_TRACE(r.type.ToString() + "/" + r.name.ToString());
    const std::wstring typeName = Widen(r.type.name);
    const std::wstring resourceName = Widen(r.name.name);
    // Named entries pass their wide string; numbered entries pass MAKEINTRESOURCEW, which the
    // loader reads as an integer id rather than a pointer.
    const wchar_t* type = r.type.isName ? typeName.c_str() : MAKEINTRESOURCEW(r.type.id);
    const wchar_t* name = r.name.isName ? resourceName.c_str() : MAKEINTRESOURCEW(r.name.id);
    HRSRC found = FindResourceExW(module, type, name, r.language);
    ASSERT_NE(found, nullptr);
    // The size must match first, because the byte comparison below reads exactly r.data.size()
    // bytes from the loaded resource.
    ASSERT_EQ(SizeofResource(module, found), r.data.size());
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(Bytes(bytes, bytes + r.data.size()), r.data);
  }
  FreeLibrary(module);
}

}  // namespace
}  // namespace ResourceTest
