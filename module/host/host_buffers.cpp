// Host buffers through the filter record's buffer procedures.
#include "module/core/rastrix_error.h"
#include "module/host/proc_table.h"
#include "module/host/rastrix_plugin.h"

namespace Vireo {

// Usable only when the table counts at least kBufferProcCount entries and every one of them is
// present. The methods below still look up their own procedure and tolerate a missing one.
bool CRastrixPlugin::HasBufferProcs() const {
  const BufferProcTable* table = BufferProcs();
  return TableCount(table) >= kBufferProcCount && TableComplete(table, kBufferProcCount);
}

// Never returns null. A missing procedure, a nonzero host result, or a null id despite success
// each throws, using kMemFullErr unless the host gave its own error.
HostBufferId CRastrixPlugin::AllocateHostBuffer(int32_t size) {
  const auto allocate = TableProc<AllocateBufferProc>(BufferProcs(), 1);
  if (allocate == nullptr) throw CRastrixError(kMemFullErr);
  HostBufferId id = nullptr;
  if (const int16_t error = allocate(size, &id); error != 0) throw CRastrixError(error);
  if (id == nullptr) throw CRastrixError(kMemFullErr);
  return id;
}

// Returns null when the lock procedure is missing. moveHigh reaches the host as 1 or 0.
void* CRastrixPlugin::LockHostBuffer(HostBufferId id, bool moveHigh) {
  const auto lock = TableProc<LockBufferProc>(BufferProcs(), 2);
  return lock != nullptr ? lock(id, moveHigh ? 1 : 0) : nullptr;
}

void CRastrixPlugin::UnlockHostBuffer(HostBufferId id) {
  if (const auto unlock = TableProc<UnlockBufferProc>(BufferProcs(), 3)) unlock(id);
}

// A null id returns before the table is even read.
void CRastrixPlugin::FreeHostBuffer(HostBufferId id) {
  if (id == nullptr) return;
  if (const auto release = TableProc<FreeBufferProc>(BufferProcs(), 4)) release(id);
}

// Returns 0 when the host has no space procedure.
int32_t CRastrixPlugin::GetHostBufferSpace() {
  const auto space = TableProc<BufferSpaceProc>(BufferProcs(), 5);
  return space != nullptr ? space() : 0;
}

}  // namespace Vireo
