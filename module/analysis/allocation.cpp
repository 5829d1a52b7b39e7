// The allocation limit behind AllocateZeroed and the workspace switch.
#include "module/analysis/allocation.h"

namespace Project {
namespace {
// A value of -1 means there is no limit; any other value counts the allocations still allowed to
// succeed.
int32_t allowedAllocations = -1;
bool workspacesRefused = false;
}  // namespace

void LimitAnalysisAllocations(int32_t allowed) {
  allowedAllocations = allowed < 0 ? -1 : allowed;
}

void UnlimitAnalysisAllocations() {
  allowedAllocations = -1;
}

bool AnalysisAllocationRefused() {
  if (allowedAllocations < 0) return false;
  if (allowedAllocations == 0) return true;
  // For example, after LimitAnalysisAllocations(2), two calls succeed; the third and every later
  // call is refused until the limit is changed.
  --allowedAllocations;
  return false;
}

void RefuseWorkspaces(bool refuse) {
  workspacesRefused = refuse;
}

bool WorkspacesRefused() {
  return workspacesRefused;
}

}  // namespace Project
