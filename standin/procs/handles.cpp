// The handle procedures: blocks the module asks for, sizes, locks and disposal.
#include "standin/procs/proc_impl.h"

#include <string>
#include <vector>

namespace Standin {

// A size of zero gives an empty block; only a negative size is refused, and only after the call
// has been counted.
Abi::Handle ProcImpl::NewHandle(int32_t size) {
  return Guard<Abi::Handle>(Proc::kHandleNew, nullptr, [&](Host& host) -> Abi::Handle {
    if (host.Enter(Proc::kHandleNew, 0, size)) return nullptr;
    if (size < 0) {
      host.Note("new handle of negative size " + std::to_string(size));
      return nullptr;
    }
    // The vector value-initializes its bytes, so the block starts zero-filled, and it is marked as
    // the module's.
    return host.handles_.Create(std::vector<uint8_t>(static_cast<size_t>(size)),
                                HandleOwner::kModule, "new handle");
  });
}

// Dispose and release share one path; only the procedure counted and named in notes differs.
void ProcImpl::DisposeHandle(Abi::Handle handle) {
  Dispose(Proc::kHandleDispose, handle);
}

void ProcImpl::ReleaseHandle(Abi::Handle handle) {
  Dispose(Proc::kHandleRelease, handle);
}

int32_t ProcImpl::GetHandleSize(Abi::Handle handle) {
  return Guard<int32_t>(Proc::kHandleGetSize, 0, [&](Host& host) -> int32_t {
    if (host.Enter(Proc::kHandleGetSize, host.HandleId(handle))) return 0;
    HandleInfo* info = Live(host, Proc::kHandleGetSize, handle);
    // Zero answers both a dead handle and an empty block.
    return info == nullptr ? 0 : static_cast<int32_t>(info->bytes.size());
  });
}

int16_t ProcImpl::SetHandleSize(Abi::Handle handle, int32_t size) {
  return Guard<int16_t>(Proc::kHandleSetSize, Abi::kParamError, [&](Host& host) -> int16_t {
    if (auto error = host.Enter(Proc::kHandleSetSize, host.HandleId(handle), size)) {
      return static_cast<int16_t>(*error);
    }
    HandleInfo* info = Live(host, Proc::kHandleSetSize, handle);
    // A dead handle is answered before the size is checked, and a locked block refuses any resize,
    // even to its current size.
    if (info == nullptr) return Abi::kNilHandle;
    if (size < 0) return Abi::kParamError;
    if (info->locks > 0) return Abi::kParamError;  // a locked block cannot move
    info->bytes.resize(static_cast<size_t>(size));
    return Abi::kNoError;
  });
}

// The pointer is into the block's vector storage; it stays valid while locked because
// SetHandleSize refuses to resize a block with a lock outstanding. Locks nest, so two locks need
// two unlocks.
void* ProcImpl::LockHandle(Abi::Handle handle, uint8_t /*moveHigh*/) {
  return Guard<void*>(Proc::kHandleLock, nullptr, [&](Host& host) -> void* {
    if (host.Enter(Proc::kHandleLock, host.HandleId(handle))) return nullptr;
    HandleInfo* info = Live(host, Proc::kHandleLock, handle);
    if (info == nullptr) return nullptr;
    ++info->locks;
    return info->bytes.data();
  });
}

void ProcImpl::UnlockHandle(Abi::Handle handle) {
  GuardVoid(Proc::kHandleUnlock, [&](Host& host) {
    if (host.Enter(Proc::kHandleUnlock, host.HandleId(handle))) return;
    HandleInfo* info = Live(host, Proc::kHandleUnlock, handle);
    // Unlocking an unlocked block is ignored, so the count never goes below zero.
    if (info != nullptr && info->locks > 0) --info->locks;
  });
}

void ProcImpl::RecoverSpace(int32_t size) {
  // Only counts the call; nothing is freed.
  GuardVoid(Proc::kHandleRecoverSpace,
            [&](Host& host) { host.Enter(Proc::kHandleRecoverSpace, 0, size); });
}

void ProcImpl::Dispose(Proc proc, Abi::Handle handle) {
  GuardVoid(proc, [&](Host& host) {
    if (host.Enter(proc, host.HandleId(handle))) return;
    HandleInfo* info = Live(host, proc, handle);
    if (info == nullptr) return;
    // Handles the host keeps are noted and left alive; any other owner's handle is disposed.
    if (info->owner == HandleOwner::kHost) {
      host.Note(std::string(ProcName(proc)) + " of a handle the host keeps (" +
                HandleRegistry::Describe(*info) + ")");
      return;
    }
    std::string problem;
    host.handles_.Dispose(handle, &problem);
  });
}

// The live handle, or null after noting what was wrong with it.
HandleInfo* ProcImpl::Live(Host& host, Proc proc, Abi::Handle handle) {
  std::string problem;
  HandleInfo* info = host.handles_.FindLive(handle, &problem);
  // The note is the procedure's name followed by the registry's own account of the handle.
  if (info == nullptr) host.Note(std::string(ProcName(proc)) + " of " + problem);
  return info;
}

}  // namespace Standin
