// Call counting and the failure schedule of each procedure.
#include "standin/faults.h"

namespace Standin {

// Gives the text used in HostRaised messages; a value outside the enumerators falls through to
// "unknown procedure".
const char* ProcName(Proc proc) {
  switch (proc) {
    case Proc::kAbort:
      return "abort test";
    case Proc::kProgress:
      return "progress";
    case Proc::kAdvanceState:
      return "advance state";
    case Proc::kHandleNew:
      return "new handle";
    case Proc::kHandleDispose:
      return "dispose handle";
    case Proc::kHandleGetSize:
      return "get handle size";
    case Proc::kHandleSetSize:
      return "set handle size";
    case Proc::kHandleLock:
      return "lock handle";
    case Proc::kHandleUnlock:
      return "unlock handle";
    case Proc::kHandleRecoverSpace:
      return "recover space";
    case Proc::kHandleRelease:
      return "release handle";
    case Proc::kRecordCount:
      return "count records";
    case Proc::kRecordGet:
      return "get record";
    case Proc::kRecordDelete:
      return "delete record";
    case Proc::kRecordAdd:
      return "add record";
    case Proc::kPropertyGet:
      return "get property";
    case Proc::kPropertySet:
      return "set property";
    case Proc::kBufferAllocate:
      return "allocate buffer";
    case Proc::kBufferLock:
      return "lock buffer";
    case Proc::kBufferUnlock:
      return "unlock buffer";
    case Proc::kBufferFree:
      return "free buffer";
    case Proc::kBufferSpace:
      return "buffer space";
    case Proc::kDescriptorOpen:
      return "open descriptor";
    case Proc::kDescriptorClose:
      return "close descriptor";
    case Proc::kDescriptorPutInteger:
      return "put integer";
    case Proc::kDescriptorPutFloat:
      return "put float";
    case Proc::kSuiteAcquire:
      return "acquire suite";
    case Proc::kSuiteRelease:
      return "release suite";
    case Proc::kSuiteBufferNew:
      return "buffer suite new";
    case Proc::kSuiteBufferDispose:
      return "buffer suite dispose";
    case Proc::kSuiteBufferSize:
      return "buffer suite size";
    case Proc::kSuiteBufferSpace:
      return "buffer suite space";
  }
  return "unknown procedure";
}

// Replaces the whole schedule and clears `raise` without touching `removed`. Setting base to the
// current count makes failAt count from now: after 5 calls, FailAt(p, 2) fails the 7th call
// overall.
void FaultPlan::FailAt(Proc proc, int32_t failAt, int32_t failTimes, int32_t error) {
  Entry& entry = Slot(proc);
  entry.fault.failAt = failAt;
  entry.fault.failTimes = failTimes;
  entry.fault.error = error;
  entry.fault.raise = false;
  entry.base = entry.calls;
}

void FaultPlan::RaiseAt(Proc proc, int32_t raiseAt) {
  FailAt(proc, raiseAt);
  // Has to come after FailAt, which clears `raise`.
  Slot(proc).fault.raise = true;
}

void FaultPlan::Restore(Proc proc) {
  Entry& entry = Slot(proc);
  // Also clears `removed`, and rebases so a later schedule counts from this point.
  entry.fault = Fault{};
  entry.base = entry.calls;
}

std::optional<int32_t> FaultPlan::Count(Proc proc) {
  Entry& entry = Slot(proc);
  // Counted before any check, so Calls() includes calls made with no schedule, and nth below is
  // 1-based.
  ++entry.calls;
  const Fault& fault = entry.fault;
  if (fault.failAt <= 0) return std::nullopt;
  int32_t nth = entry.calls - entry.base;
  // With failAt 3 and failTimes 2, nth 3 and 4 fail and nth 5 passes, since 5 >= 3 + 2. A negative
  // failTimes skips the upper bound, and failTimes 0 never fails.
  if (nth < fault.failAt) return std::nullopt;
  if (fault.failTimes >= 0 && nth >= fault.failAt + fault.failTimes) return std::nullopt;
  if (fault.raise) {
    throw HostRaised(std::string("the host's ") + ProcName(proc) + " raised an exception");
  }
  return fault.error;
}

void FaultPlan::ResetCalls() {
  for (Entry& entry : procs_) {
    // Lowering base by the same amount as calls keeps calls - base unchanged, so the schedule
    // keeps its place. With base 2 and calls 5, the reset gives -3 and 0, and the next call is nth
    // 4 either way.
    entry.base -= entry.calls;
    entry.calls = 0;
  }
}

}  // namespace Standin
