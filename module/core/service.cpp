// The list of live framework services.
#include "module/core/service.h"

namespace Vireo {
namespace {
CService* g_liveHead = nullptr;
}

void CService::LinkLive() {
  // linked_ keeps a service from entering the list twice; new services go to the front.
  if (linked_) return;
  next_ = g_liveHead;
  g_liveHead = this;
  linked_ = true;
}

void ReleaseServices() {
  // Unlinking before ReleaseInstance lets the released service link itself again.
  while (CService* head = g_liveHead) {
    g_liveHead = head->next_;
    head->next_ = nullptr;
    head->linked_ = false;
    head->ReleaseInstance();
  }
}

bool NoLiveServices() {
  return g_liveHead == nullptr;
}

}  // namespace Vireo
