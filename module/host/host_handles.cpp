// Host handles through the handle procedures.
#include "module/core/rastrix_error.h"
#include "module/host/proc_table.h"
#include "module/host/rastrix_plugin.h"

namespace Vireo {

// Positions 1 to 7 must all be present. Position 8 is optional and used only by ReleaseHostHandle.
bool CRastrixPlugin::HasHandleProcs() const {
  const HandleProcTable* table = HandleProcs();
  return TableCount(table) >= 7 && TableComplete(table, 7);
}

// Throws kMemFullErr both when the procedure is missing and when the host returns null, so callers
// such as PublishDataRecord never hold a null handle.
HostHandle CRastrixPlugin::NewHostHandle(int32_t size) {
  const auto newHandle = TableProc<NewHandleProc>(HandleProcs(), 1);
  HostHandle handle = newHandle != nullptr ? newHandle(size) : nullptr;
  if (handle == nullptr) throw CRastrixError(kMemFullErr);
  return handle;
}

void CRastrixPlugin::DisposeHostHandle(HostHandle handle) {
  if (handle == nullptr) return;
  if (const auto dispose = TableProc<DisposeHandleProc>(HandleProcs(), 2)) dispose(handle);
}

// Uses position 8 when the table counts 8 or more entries, and falls back to the ordinary dispose
// at position 2 otherwise.
void CRastrixPlugin::ReleaseHostHandle(HostHandle handle) {
  if (handle == nullptr) return;
  const int position = TableCount(HandleProcs()) >= 8 ? 8 : 2;
  if (const auto dispose = TableProc<DisposeHandleProc>(HandleProcs(), position)) dispose(handle);
}

// Also returns 0 when the procedure is missing, which looks the same as an empty handle.
int32_t CRastrixPlugin::GetHostHandleSize(HostHandle handle) {
  const auto getSize = TableProc<GetHandleSizeProc>(HandleProcs(), 3);
  return getSize != nullptr ? getSize(handle) : 0;
}

// A missing procedure leaves the size as it was without error. A nonzero host result throws.
void CRastrixPlugin::SetHostHandleSize(HostHandle handle, int32_t size) {
  const auto setSize = TableProc<SetHandleSizeProc>(HandleProcs(), 4);
  if (setSize == nullptr) return;
  if (const int16_t error = setSize(handle, size); error != 0) throw CRastrixError(error);
}

// Returns null when the procedure is missing. PublishDataRecord checks for null before copying
// into the handle.
void* CRastrixPlugin::LockHostHandle(HostHandle handle, bool moveHigh) {
  const auto lock = TableProc<LockHandleProc>(HandleProcs(), 5);
  return lock != nullptr ? lock(handle, moveHigh ? 1 : 0) : nullptr;
}

void CRastrixPlugin::UnlockHostHandle(HostHandle handle) {
  if (const auto unlock = TableProc<UnlockHandleProc>(HandleProcs(), 6)) unlock(handle);
}

}  // namespace Vireo
