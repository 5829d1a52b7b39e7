// Resolution of key strings and filling of numbered placeholders.
#include "module/core/localize.h"

#include "module/core/key_string.h"
#include "module/core/unescape.h"

namespace Vireo {

// Order: non-key text is left untouched, an empty key clears it, then the cache, then host
// translation of the whole key string, else the unescaped default; a new result is cached under
// the key alone.
void LocalizeString(std::string& text, const KeyStringContext& context) {
  if (!IsKeyString(text)) return;
  const KeyStringParts parts = SplitKeyString(text);
  if (parts.key.empty()) {
    text.clear();
    return;
  }
  const std::string key(parts.key);
  if (const std::string* cached = context.cache.Find(key)) {
    text = *cached;
    return;
  }
  std::string resolved = text;
  if (!context.translate || !context.translate(resolved)) {
    resolved = std::string(parts.defaultText);
    UnescapeString(resolved);
  }
  context.cache.Insert(key, resolved);
  text = std::move(resolved);
}

void ReplacePlaceholder(std::string& text, int index, std::string value,
                        const KeyStringContext& context) {
  // Index 1 gives the token ^1; only its first occurrence is replaced, and a missing token leaves
  // text unchanged.
  std::string token = "^";
  token += std::to_string(index);
  LocalizeString(value, context);
  const std::size_t at = text.find(token);
  if (at != std::string::npos) text.replace(at, token.size(), value);
}

}  // namespace Vireo
