// The basic suite: suites acquired and released by name and version.
#include "standin/procs/proc_impl.h"

#include <string>

namespace Standin {

namespace {

// What the suite procedures answer when the suite cannot be had.
constexpr int32_t kSuiteUnavailable = -1;

}  // namespace

int32_t ProcImpl::AcquireSuite(const char* name, int32_t version, const void** suite) {
  return Guard<int32_t>(Proc::kSuiteAcquire, kSuiteUnavailable, [&](Host& host) -> int32_t {
    // The call is counted before the arguments are checked, so a call with a null name or target
    // still counts.
    auto error = host.Enter(Proc::kSuiteAcquire, 0, version);
    if (suite == nullptr || name == nullptr) {
      host.Note("acquire suite without a name or a place for the suite");
      return kSuiteUnavailable;
    }
    *suite = nullptr;
    // The target was cleared just above, so after a planned failure or a missing suite the module
    // finds null there; the plan's error is returned as it stands.
    if (error) return *error;
    const void* procs = host.suites_.Acquire(name, version);
    if (procs == nullptr) return kSuiteUnavailable;
    *suite = procs;
    return 0;
  });
}

int32_t ProcImpl::ReleaseSuite(const char* name, int32_t version) {
  return Guard<int32_t>(Proc::kSuiteRelease, kSuiteUnavailable, [&](Host& host) -> int32_t {
    if (auto error = host.Enter(Proc::kSuiteRelease, 0, version)) return *error;
    if (name == nullptr) {
      host.Note("release suite without a name");
      return kSuiteUnavailable;
    }
    // A release the suite table refuses is noted as never acquired and answers kSuiteUnavailable.
    if (!host.suites_.Release(name, version)) {
      host.Note("release of suite \"" + std::string(name) + "\" " + std::to_string(version) +
                ", which was never acquired");
      return kSuiteUnavailable;
    }
    return 0;
  });
}

}  // namespace Standin
