// Translation of a whole key string through the host's translation suites.
#include "module/host/key_string_translation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "module/core/utf8.h"
#include "module/host/proc_table.h"

namespace Vireo {
namespace {

// A translation of `count` units, the last of them the terminator.
std::string TextOfUnits(const std::uint16_t* units, std::int64_t count) {
  // count includes the terminator, so a count of 1 or less gives empty text. A count of 6 converts
  // 5 units.
  if (count < 2) return {};
  return Utf16ToUtf8(units, static_cast<std::size_t>(count - 1));
}

// text is both the key going in and the translation coming out. On a false return it is left as it
// was.
bool TranslateThroughDictionary(const TranslationSuites& suites, void* pluginReference,
                                std::string& text) {
  const auto lookup = SuiteProc<DictionaryLookupProc>(suites.dictionary, kDictionaryLookupPosition);
  const auto release = SuiteProc<KeyStringReleaseProc>(suites.keyString, kKeyStringReleasePosition);
  const auto length = SuiteProc<KeyStringLengthProc>(suites.keyString, kKeyStringLengthPosition);
  const auto get = SuiteProc<KeyStringGetUtf16Proc>(suites.keyString, kKeyStringGetUtf16Position);
  if (lookup == nullptr || release == nullptr || length == nullptr || get == nullptr) return false;

  HostKeyString object = nullptr;
  if (lookup(pluginReference, text.c_str(), &object) != 0 || object == nullptr) return false;
  bool set = false;
  const std::uint32_t units = length(object);
  // Fewer than 2 units holds at most the terminator, so the result is an empty translation that
  // still counts as success.
  if (units < 2) {
    text.clear();
    set = true;
  } else if (units <= kMaxKeyStringUnits) {
    std::vector<std::uint16_t> buffer(units);
    if (get(object, buffer.data(), units, 0) == 0) {
      text = TextOfUnits(buffer.data(), units);
      set = true;
    }
  }
  // Reached on every path after a successful lookup, so the host's object never outlives this
  // call.
  release(object);
  return set;
}

// The key goes out as a length byte followed by its bytes. A 300-byte key is cut to 255, and the
// zero-filled array leaves a 0 after the copied bytes.
void TranslateThroughProcedure(TranslateKeyProc translate, std::string& text) {
  // Length byte, at most 255 bytes of the key string, and a terminator for
  // hosts that read up to one.
  std::array<std::uint8_t, 257> key{};
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  key[0] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, key.begin() + 1);
  std::vector<std::uint16_t> buffer(kTranslationBufferUnits);
  const std::int32_t count = translate(key.data(), kTranslationBufferUnits, buffer.data());
  // The count is clamped to the buffer size, so a host reporting more units than the buffer holds
  // cannot cause a read past it. A negative count gives empty text.
  text = TextOfUnits(buffer.data(), std::min(count, kTranslationBufferUnits));
}

}  // namespace

// The dictionary path is taken whenever both its suites are present, and its failure returns false
// without trying the other suites. The utilities and swiftView procedures report true even when
// the translation comes back empty.
bool TranslateThroughSuites(const TranslationSuites& suites, void* pluginReference,
                            std::string& text) {
  if (suites.keyString != nullptr && suites.dictionary != nullptr) {
    return TranslateThroughDictionary(suites, pluginReference, text);
  }
  if (const auto translate =
          SuiteProc<TranslateKeyProc>(suites.utilities, kUtilitiesTranslatePosition)) {
    TranslateThroughProcedure(translate, text);
    return true;
  }
  if (const auto translate =
          SuiteProc<TranslateKeyProc>(suites.swiftView, kSwiftViewTranslatePosition)) {
    TranslateThroughProcedure(translate, text);
    return true;
  }
  return false;
}

}  // namespace Vireo
