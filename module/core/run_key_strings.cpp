// Key-string resolution through the run's cache and the process object.
#include "module/core/run_key_strings.h"

#include <string>

#include "module/core/localize.h"
#include "module/core/process.h"
#include "module/core/service.h"
#include "module/core/string_table.h"

namespace Vireo {
namespace {

// Gives null when no process object is live, so resolution then uses only the cache and the
// default texts.
KeyStringTranslator ProcessTranslator() {
  CProcess* process = CProcess::Current();
  if (process == nullptr) return nullptr;
  return [process](std::string& bytes) {
    CText text = CText::FromUtf8(bytes);
    // On false the bytes stay as they were, which tells the caller that the host has no
    // translation.
    if (!process->TranslateKeyString(text)) return false;
    bytes = text.Utf8();
    return true;
  };
}

}  // namespace

void LocalizeString(CText& text) {
  // The text goes through the byte-level LocalizeString as UTF-8 and back, with the run's string
  // table service as the cache.
  std::string bytes = text.Utf8();
  LocalizeString(bytes, {CServiceT<CStringTable>::Get(), ProcessTranslator()});
  text = CText::FromUtf8(bytes);
}

void ReplacePlaceholder(CText& text, int index, const CText& value) {
  std::string bytes = text.Utf8();
  ReplacePlaceholder(bytes, index, value.Utf8(),
                     {CServiceT<CStringTable>::Get(), ProcessTranslator()});
  text = CText::FromUtf8(bytes);
}

}  // namespace Vireo
