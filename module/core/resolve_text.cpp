// Resolving a text that is about to be shown: key strings go through the
// run's cache, the host's translation or their default text.
#include "module/core/resolve_text.h"

#include "module/core/run_key_strings.h"

namespace Vireo {

void ResolveText(CText& text) {
  LocalizeString(text);
}

}  // namespace Vireo
