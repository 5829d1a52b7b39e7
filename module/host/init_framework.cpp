// The framework's start-up.
#include "module/host/init_framework.h"

#include "module/core/main_thread.h"
#include "module/platform/platform.h"

namespace Vireo {

// Create calls this before making each filter object. It records the calling thread as the main
// thread, and DPI awareness is set only on system version 6.0.0 or later.
void InitFramework() {
  if (Platform::IsSystemVersionAtLeast(6, 0, 0)) Platform::MakeProcessDpiAware();
  Platform::InitCommonControls();
  SetMainThreadId(Platform::CurrentThreadId());
}

}  // namespace Vireo
