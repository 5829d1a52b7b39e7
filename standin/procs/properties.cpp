// The property procedures: the host's properties, read and written.
#include "standin/procs/proc_impl.h"

#include <optional>
#include <string>
#include <utility>

#include "standin/fourcc.h"

namespace Standin {

int16_t ProcImpl::GetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t* simple,
                              Abi::Handle* complex) {
  return Guard<int16_t>(Proc::kPropertyGet, Abi::kParamError, [&](Host& host) -> int16_t {
    if (auto error = host.Enter(Proc::kPropertyGet, 0, key)) return static_cast<int16_t>(*error);
    // An entry that is not found answers kPropertyUndefined and leaves both outputs untouched.
    const PropertyValue* value = host.properties_.Find(signature, key, index);
    if (value == nullptr) return Abi::kPropertyUndefined;
    // Either output may be null. A complex value is copied into a new module-owned handle on every
    // read, so two reads give two distinct handles.
    if (simple != nullptr) *simple = value->simple;
    if (value->complex && complex != nullptr) {
      *complex =
          host.handles_.Create(*value->complex, HandleOwner::kModule,
                               "property '" + FourCCText(key) + "' " + std::to_string(index));
    }
    return Abi::kNoError;
  });
}

int16_t ProcImpl::SetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t simple,
                              Abi::Handle complex) {
  return Guard<int16_t>(Proc::kPropertySet, Abi::kParamError, [&](Host& host) -> int16_t {
    if (auto error = host.Enter(Proc::kPropertySet, 0, key)) return static_cast<int16_t>(*error);
    // The write is logged before the complex handle is checked, so a write with a dead handle is
    // still recorded, flagged as complex, though no value is stored.
    host.properties_.Writes().push_back({signature, key, index, simple, complex != nullptr});
    PropertyValue value{simple, std::nullopt};
    if (complex != nullptr) {
      HandleInfo* info = Live(host, Proc::kPropertySet, complex);
      if (info == nullptr) return Abi::kNilHandle;
      // The bytes are copied; the module keeps its handle.
      value.complex = info->bytes;
    }
    host.properties_.Set(signature, key, index, std::move(value));
    return Abi::kNoError;
  });
}

}  // namespace Standin
