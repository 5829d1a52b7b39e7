// The descriptor write procedures: a token per descriptor under construction.
#include "standin/procs/proc_impl.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace Standin {

// Each open adds a fresh token to the host's list and hands the module its address; the list holds
// unique_ptrs, so growing it moves only the pointers and earlier tokens keep their addresses.
Abi::WriteToken ProcImpl::OpenWrite() {
  return Guard<Abi::WriteToken>(Proc::kDescriptorOpen, nullptr, [](Host& host) -> Abi::WriteToken {
    if (host.Enter(Proc::kDescriptorOpen)) return nullptr;
    host.tokens_.push_back(std::make_unique<Host::OpenToken>());
    return host.tokens_.back().get();
  });
}

int16_t ProcImpl::CloseWrite(Abi::WriteToken token, Abi::Handle* descriptor) {
  return Guard<int16_t>(Proc::kDescriptorClose, Abi::kParamError, [&](Host& host) -> int16_t {
    // The token is looked up before the call is counted, and the call is counted even for an
    // unknown token, so a planned failure here still spends a valid token below.
    auto it = FindToken(host, token);
    auto error = host.Enter(Proc::kDescriptorClose);
    if (it == host.tokens_.end()) {
      host.Note("close of a descriptor token that is not open");
      return Abi::kParamError;
    }
    // The token is spent whether or not the close succeeds.
    Descriptor built = std::move((*it)->descriptor);
    host.tokens_.erase(it);
    // A failure from the fault plan is answered only now, after the token is gone and its partly
    // built descriptor dropped.
    if (error) return static_cast<int16_t>(*error);
    if (descriptor == nullptr) {
      host.Note("close of a descriptor token without a place for the descriptor");
      return Abi::kParamError;
    }
    *descriptor =
        host.handles_.Create(built.Serialize(), HandleOwner::kHandedOver, "result descriptor");
    // Stamps the new handle's id on the last entry of the host's event list.
    host.events_.back().handle = host.HandleId(*descriptor);
    return Abi::kNoError;
  });
}

int16_t ProcImpl::PutInteger(Abi::WriteToken token, uint32_t key, int32_t value) {
  return Guard<int16_t>(Proc::kDescriptorPutInteger, Abi::kParamError, [&](Host& host) -> int16_t {
    // Unlike CloseWrite, the call is counted before the token is looked up, so a planned failure
    // leaves the token and its descriptor untouched.
    if (auto error = host.Enter(Proc::kDescriptorPutInteger, 0, key)) {
      return static_cast<int16_t>(*error);
    }
    auto it = FindToken(host, token);
    if (it == host.tokens_.end()) {
      host.Note("put integer on a descriptor token that is not open");
      return Abi::kParamError;
    }
    (*it)->descriptor.PutInteger(key, value);
    return Abi::kNoError;
  });
}

int16_t ProcImpl::PutFloat(Abi::WriteToken token, uint32_t key, const double* value) {
  return Guard<int16_t>(Proc::kDescriptorPutFloat, Abi::kParamError, [&](Host& host) -> int16_t {
    if (auto error = host.Enter(Proc::kDescriptorPutFloat, 0, key)) {
      return static_cast<int16_t>(*error);
    }
    auto it = FindToken(host, token);
    // A missing value and an unknown token get the same answer; only the note tells them apart,
    // and it names the missing value first.
    if (it == host.tokens_.end() || value == nullptr) {
      host.Note(value == nullptr ? "put float without a value"
                                 : "put float on a descriptor token that is not open");
      return Abi::kParamError;
    }
    (*it)->descriptor.PutFloat(key, *value);
    return Abi::kNoError;
  });
}

// A linear search by address; a closed token has been erased from the list, so it yields end()
// just like one never opened.
ProcImpl::TokenList::iterator ProcImpl::FindToken(Host& host, Abi::WriteToken token) {
  return std::find_if(host.tokens_.begin(), host.tokens_.end(),
                      [&](const auto& open) { return open.get() == token; });
}

}  // namespace Standin
