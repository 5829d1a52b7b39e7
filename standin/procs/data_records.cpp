// The data-record procedures: the document's records, counted, read, deleted, added.
#include "standin/procs/proc_impl.h"

#include <string>

#include "standin/fourcc.h"

namespace Standin {

int16_t ProcImpl::CountRecords(uint32_t type) {
  return Guard<int16_t>(Proc::kRecordCount, 0, [&](Host& host) -> int16_t {
    // A failing count answers its error as the count: a host reporting garbage.
    if (auto error = host.Enter(Proc::kRecordCount, 0, type)) return static_cast<int16_t>(*error);
    return static_cast<int16_t>(host.document_.Store().Count(type));
  });
}

Abi::Handle ProcImpl::GetRecord(uint32_t type, int16_t index) {
  return Guard<Abi::Handle>(Proc::kRecordGet, nullptr, [&](Host& host) -> Abi::Handle {
    if (host.Enter(Proc::kRecordGet, 0, index)) return nullptr;
    const StoredRecord* record = host.document_.Store().Get(type, index);
    return record == nullptr ? nullptr : host.RecordHandle(*record, type, index);
  });
}

// The table's delete answers nothing: a failure can only be seen in the
// records that are left.
void ProcImpl::DeleteRecord(uint32_t type, int16_t index) {
  GuardVoid(Proc::kRecordDelete, [&](Host& host) {
    if (host.Enter(Proc::kRecordDelete, 0, index)) return;
    const StoredRecord* record = host.document_.Store().Get(type, index);
    if (record == nullptr) {
      host.Note("delete of record '" + FourCCText(type) + "' " + std::to_string(index) +
                ", which does not exist");
      return;
    }
    Forget(host, record->serial);
    host.document_.Store().Delete(type, index);
  });
}

int16_t ProcImpl::AddRecord(uint32_t type, Abi::Handle handle) {
  return Guard<int16_t>(Proc::kRecordAdd, Abi::kParamError, [&](Host& host) -> int16_t {
    if (auto error = host.Enter(Proc::kRecordAdd, host.HandleId(handle), type)) {
      return static_cast<int16_t>(*error);
    }
    HandleInfo* info = Live(host, Proc::kRecordAdd, handle);
    if (info == nullptr) return Abi::kNilHandle;
    host.document_.Store().Add(type, info->bytes);  // a copy: the caller keeps its handle
    return Abi::kNoError;
  });
}

void ProcImpl::Forget(Host& host, uint64_t serial) {
  auto& cache = host.recordHandles_;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == serial) {
      std::string ignored;
      host.handles_.Dispose(it->second, &ignored);
      cache.erase(it);
      return;
    }
  }
}

}  // namespace Standin
