// The buffer procedures of the record and of the buffer suite, both held to the
// host's buffer space.
#include "standin/procs/proc_impl.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace Standin {

// The identifier handed back is the OwnedBuffer's own address, not its bytes. FindRecordBuffer
// matches on that address, and LockBuffer turns it into the bytes.
int16_t ProcImpl::AllocateBuffer(int32_t size, Abi::BufferId* id) {
  return Guard<int16_t>(Proc::kBufferAllocate, Abi::kParamError, [&](Host& host) -> int16_t {
    // A failure from the fault plan is counted as a refusal, and its error word goes straight back
    // to the module.
    if (auto error = host.Enter(Proc::kBufferAllocate, 0, size)) {
      ++host.recordBuffers_.refused;
      return static_cast<int16_t>(*error);
    }
    // This is checked after Enter, so even a malformed call is counted and logged.
    if (id == nullptr || size < 0) {
      host.Note("allocate buffer with " +
                std::string(id == nullptr ? "no identifier slot" : "a negative size"));
      return Abi::kParamError;
    }
    // Negative sizes were turned away above, so the cast cannot wrap.
    auto buffer = MakeBuffer(host, static_cast<uint32_t>(size), host.recordBuffers_);
    // MakeBuffer has already counted the refusal, whether it came from too little space or a
    // failed allocation.
    if (!buffer) return Abi::kMemoryFull;
    *id = buffer.get();
    host.recordBufferList_.push_back(std::move(buffer));
    return Abi::kNoError;
  });
}

// Each lock raises the count by one. The move-high flag has no effect here.
void* ProcImpl::LockBuffer(Abi::BufferId id, uint8_t /*moveHigh*/) {
  return Guard<void*>(Proc::kBufferLock, nullptr, [&](Host& host) -> void* {
    if (host.Enter(Proc::kBufferLock)) return nullptr;
    auto* buffer = FindRecordBuffer(host, Proc::kBufferLock, id);
    if (buffer == nullptr) return nullptr;
    ++buffer->locks;
    return buffer->bytes.get();
  });
}

// The count never drops below zero, and an unlock beyond the locks taken is ignored without a
// note.
void ProcImpl::UnlockBuffer(Abi::BufferId id) {
  GuardVoid(Proc::kBufferUnlock, [&](Host& host) {
    if (host.Enter(Proc::kBufferUnlock)) return;
    auto* buffer = FindRecordBuffer(host, Proc::kBufferUnlock, id);
    if (buffer != nullptr && buffer->locks > 0) --buffer->locks;
  });
}

// The lookup notes an unknown identifier and returns early. Drop dereferences its match without
// checking, so it must run only after a successful lookup.
void ProcImpl::FreeBuffer(Abi::BufferId id) {
  GuardVoid(Proc::kBufferFree, [&](Host& host) {
    if (host.Enter(Proc::kBufferFree)) return;
    if (FindRecordBuffer(host, Proc::kBufferFree, id) == nullptr) return;
    Drop(host.recordBufferList_, id, host.recordBuffers_);
  });
}

// The space is measured against record buffers only and clamped to the int32 range. A limit of
// 0xFFFFFFFF with nothing outstanding answers 2147483647.
int32_t ProcImpl::BufferSpace() {
  return Guard<int32_t>(Proc::kBufferSpace, 0, [](Host& host) -> int32_t {
    if (host.Enter(Proc::kBufferSpace)) return 0;
    return static_cast<int32_t>(
        std::min<int64_t>(Space(host, host.recordBuffers_), std::numeric_limits<int32_t>::max()));
  });
}

// Tries the requested size first and falls back to the minimum when the request exceeds the space
// left. With 1000 bytes free, a request of 4000 with a minimum of 500 gets 500 and writes 500
// back. A minimum above the space left, or above the request, is refused.
void* ProcImpl::SuiteNewBuffer(uint32_t* requestedSize, uint32_t minimumSize) {
  return Guard<void*>(Proc::kSuiteBufferNew, nullptr, [&](Host& host) -> void* {
    // The logged value is the requested size, or 0 when no size pointer was passed.
    if (host.Enter(Proc::kSuiteBufferNew, 0, requestedSize ? *requestedSize : 0)) {
      ++host.suiteBuffers_.refused;
      return nullptr;
    }
    if (requestedSize == nullptr) {
      host.Note("buffer suite new without a size");
      return nullptr;
    }
    int64_t space = Space(host, host.suiteBuffers_);
    uint32_t size = *requestedSize;
    if (size > space) size = minimumSize;
    if (size > space || size > *requestedSize) {
      ++host.suiteBuffers_.refused;
      return nullptr;
    }
    auto buffer = MakeBuffer(host, size, host.suiteBuffers_);
    // Space was checked just above, so this fails only when the allocation itself fails, and
    // MakeBuffer counts that refusal.
    if (!buffer) return nullptr;
    *requestedSize = size;
    void* address = buffer->bytes.get();
    host.suiteBufferList_.push_back(std::move(buffer));
    return address;
  });
}

// Suite blocks are matched by their byte address. A successful dispose clears the caller's
// pointer, so disposing the same variable again does nothing.
void ProcImpl::SuiteDisposeBuffer(void** buffer) {
  GuardVoid(Proc::kSuiteBufferDispose, [&](Host& host) {
    if (host.Enter(Proc::kSuiteBufferDispose)) return;
    if (buffer == nullptr || *buffer == nullptr) return;
    auto& list = host.suiteBufferList_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& owned) { return owned->bytes.get() == *buffer; });
    if (it == list.end()) {
      host.Note("buffer suite dispose of a block the host never gave out");
      return;
    }
    // This mirrors Drop's bookkeeping, but Drop matches by OwnedBuffer address while this matches
    // by byte address.
    host.suiteBuffers_.outstandingBytes -= (*it)->size;
    ++host.suiteBuffers_.disposed;
    list.erase(it);
    *buffer = nullptr;
  });
}

// Answers 0 for null or unknown blocks, without a note.
uint32_t ProcImpl::SuiteBufferSize(void* buffer) {
  return Guard<uint32_t>(Proc::kSuiteBufferSize, 0, [&](Host& host) -> uint32_t {
    if (host.Enter(Proc::kSuiteBufferSize)) return 0;
    for (const auto& owned : host.suiteBufferList_) {
      if (owned->bytes.get() == buffer) return owned->size;
    }
    return 0;
  });
}

// Space never exceeds suiteBufferSpace, which is itself 32-bit, and never goes below 0, so the
// cast keeps the value.
uint32_t ProcImpl::SuiteBufferSpace() {
  return Guard<uint32_t>(Proc::kSuiteBufferSpace, 0, [](Host& host) -> uint32_t {
    if (host.Enter(Proc::kSuiteBufferSpace)) return 0;
    return static_cast<uint32_t>(Space(host, host.suiteBuffers_));
  });
}

// Each BufferUse is measured on its own against the same limit, so record buffers and suite
// buffers each get the full suiteBufferSpace. With a limit of 1<<30 and 1<<29 outstanding, 1<<29
// remains. The result is clamped at 0.
int64_t ProcImpl::Space(const Host& host, const BufferUse& use) {
  return std::max<int64_t>(0, int64_t{host.suiteBufferSpace} - use.outstandingBytes);
}

std::unique_ptr<Host::OwnedBuffer> ProcImpl::MakeBuffer(Host& host, uint32_t size, BufferUse& use) {
  if (size > Space(host, use)) {
    ++use.refused;
    return nullptr;
  }
  auto buffer = std::make_unique<Host::OwnedBuffer>();
  // At least one byte is allocated so that a zero-size buffer still has a non-null address the
  // lists can match. The nothrow form yields null on failure instead of throwing.
  buffer->bytes.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(size, 1)]);
  if (!buffer->bytes) {
    ++use.refused;
    return nullptr;
  }
  buffer->size = size;
  ++use.made;
  use.outstandingBytes += size;
  return buffer;
}

// A linear search by OwnedBuffer address. A miss is logged under the calling procedure's name.
Host::OwnedBuffer* ProcImpl::FindRecordBuffer(Host& host, Proc proc, Abi::BufferId id) {
  for (const auto& owned : host.recordBufferList_) {
    if (owned.get() == id) return owned.get();
  }
  host.Note(std::string(ProcName(proc)) + " of a buffer the host never gave out");
  return nullptr;
}

// The identifier must be in the list, because the result of find_if is dereferenced unchecked.
void ProcImpl::Drop(Host::BufferList& list, Abi::BufferId id, BufferUse& use) {
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& owned) { return owned.get() == id; });
  use.outstandingBytes -= (*it)->size;
  ++use.disposed;
  list.erase(it);
}

}  // namespace Standin
