// The tables of host procedures the module is handed: which procedure sits where,
// and its address (null where the fault plan removes it).
#include "standin/host_procs.h"

#include <cstring>

#include "standin/host_abi.h"
#include "standin/procs/proc_impl.h"

namespace Standin {

namespace {

// Written into the header of every table except the basic suite's, which has no header.
constexpr int16_t kTableVersion = 1;

// Copies the function pointer's bits into a void* instead of casting, because the language
// supports that cast only conditionally. The static_assert makes sure the copy fills the whole
// pointer.
template <typename Function>
void* ToAddress(Function function) {
  void* address = nullptr;
  static_assert(sizeof address == sizeof function);
  std::memcpy(&address, &function, sizeof address);
  return address;
}

}  // namespace

// Slot order matters: BuildTable writes procedure i into slot i, so moving an entry here changes
// which procedure the module reaches through that slot. The descriptor-parameters and
// platform-data tables list no procedures, so BuildTable makes no procedure table for them.
std::vector<Proc> HostProcs::TableProcs(Table table) {
  switch (table) {
    case Table::kHandle:
      return {Proc::kHandleNew,          Proc::kHandleDispose, Proc::kHandleGetSize,
              Proc::kHandleSetSize,      Proc::kHandleLock,    Proc::kHandleUnlock,
              Proc::kHandleRecoverSpace, Proc::kHandleRelease};
    case Table::kDataRecord:
      return {Proc::kRecordCount, Proc::kRecordGet, Proc::kRecordDelete, Proc::kRecordAdd};
    case Table::kProperty:
      return {Proc::kPropertyGet, Proc::kPropertySet};
    case Table::kBuffer:
      return {Proc::kBufferAllocate, Proc::kBufferLock, Proc::kBufferUnlock, Proc::kBufferFree,
              Proc::kBufferSpace};
    case Table::kDescriptorWrite:
      return {Proc::kDescriptorOpen, Proc::kDescriptorClose, Proc::kDescriptorPutInteger,
              Proc::kDescriptorPutFloat};
    case Table::kBasicSuite:
      return {Proc::kSuiteAcquire, Proc::kSuiteRelease};
    case Table::kDescriptorParameters:
    case Table::kPlatformData:
      return {};
  }
  // Reached only for a value outside the enumeration, which gets no procedures.
  return {};
}

// A procedure the fault plan removes comes back as null, so the module finds an empty slot. Every
// other procedure maps to a static member of ProcImpl.
void* HostProcs::Address(Proc proc, const FaultPlan& faults) {
  if (faults.Removed(proc)) return nullptr;
  switch (proc) {
    case Proc::kAbort:
      return ToAddress(&ProcImpl::Abort);
    case Proc::kProgress:
      return ToAddress(&ProcImpl::Progress);
    case Proc::kAdvanceState:
      return ToAddress(&ProcImpl::AdvanceState);
    case Proc::kHandleNew:
      return ToAddress(&ProcImpl::NewHandle);
    case Proc::kHandleDispose:
      return ToAddress(&ProcImpl::DisposeHandle);
    case Proc::kHandleGetSize:
      return ToAddress(&ProcImpl::GetHandleSize);
    case Proc::kHandleSetSize:
      return ToAddress(&ProcImpl::SetHandleSize);
    case Proc::kHandleLock:
      return ToAddress(&ProcImpl::LockHandle);
    case Proc::kHandleUnlock:
      return ToAddress(&ProcImpl::UnlockHandle);
    case Proc::kHandleRecoverSpace:
      return ToAddress(&ProcImpl::RecoverSpace);
    case Proc::kHandleRelease:
      return ToAddress(&ProcImpl::ReleaseHandle);
    case Proc::kRecordCount:
      return ToAddress(&ProcImpl::CountRecords);
    case Proc::kRecordGet:
      return ToAddress(&ProcImpl::GetRecord);
    case Proc::kRecordDelete:
      return ToAddress(&ProcImpl::DeleteRecord);
    case Proc::kRecordAdd:
      return ToAddress(&ProcImpl::AddRecord);
    case Proc::kPropertyGet:
      return ToAddress(&ProcImpl::GetProperty);
    case Proc::kPropertySet:
      return ToAddress(&ProcImpl::SetProperty);
    case Proc::kBufferAllocate:
      return ToAddress(&ProcImpl::AllocateBuffer);
    case Proc::kBufferLock:
      return ToAddress(&ProcImpl::LockBuffer);
    case Proc::kBufferUnlock:
      return ToAddress(&ProcImpl::UnlockBuffer);
    case Proc::kBufferFree:
      return ToAddress(&ProcImpl::FreeBuffer);
    case Proc::kBufferSpace:
      return ToAddress(&ProcImpl::BufferSpace);
    case Proc::kDescriptorOpen:
      return ToAddress(&ProcImpl::OpenWrite);
    case Proc::kDescriptorClose:
      return ToAddress(&ProcImpl::CloseWrite);
    case Proc::kDescriptorPutInteger:
      return ToAddress(&ProcImpl::PutInteger);
    case Proc::kDescriptorPutFloat:
      return ToAddress(&ProcImpl::PutFloat);
    case Proc::kSuiteAcquire:
      return ToAddress(&ProcImpl::AcquireSuite);
    case Proc::kSuiteRelease:
      return ToAddress(&ProcImpl::ReleaseSuite);
    case Proc::kSuiteBufferNew:
      return ToAddress(&ProcImpl::SuiteNewBuffer);
    case Proc::kSuiteBufferDispose:
      return ToAddress(&ProcImpl::SuiteDisposeBuffer);
    case Proc::kSuiteBufferSize:
      return ToAddress(&ProcImpl::SuiteBufferSize);
    case Proc::kSuiteBufferSpace:
      return ToAddress(&ProcImpl::SuiteBufferSpace);
  }
  // Reached only for a value outside the enumeration, which then looks as absent as a removed
  // procedure.
  return nullptr;
}

// Asks the fault plan for the table's shape and gives back null when the table should be missing.
// Otherwise it lays the procedure addresses out in TableProcs order.
std::unique_ptr<ByteBlock> HostProcs::BuildTable(Table table, const FaultPlan& faults) {
  const TableShape& shape = faults.Shape(table);
  std::vector<Proc> procs = TableProcs(table);
  // An absent table, or one with no procedures, comes back as null, and the module then sees no
  // table at all.
  if (shape.absent || procs.empty()) return nullptr;
  // The basic suite is a bare list of pointers from offset 0, with no version or count. With its
  // two procedures the block is 2 * kTableProcStride bytes.
  if (table == Table::kBasicSuite) {
    auto block = std::make_unique<ByteBlock>(procs.size() * Abi::kTableProcStride);
    for (size_t i = 0; i < procs.size(); ++i) {
      block->PutPointer(i * Abi::kTableProcStride, Address(procs[i], faults));
    }
    return block;
  }
  // The other tables start with a version and a count, and their pointers begin at
  // kTableFirstProc.
  auto block =
      std::make_unique<ByteBlock>(Abi::kTableFirstProc + procs.size() * Abi::kTableProcStride);
  block->Put<int16_t>(Abi::kTableVersion, kTableVersion);
  // The count is normally the number of procedures, for example 4 for the data-record table. A
  // shape's count overrides it, so the claimed count can differ from the slots written, yet every
  // slot is still filled.
  block->Put<int16_t>(Abi::kTableCount, shape.count.value_or(static_cast<int16_t>(procs.size())));
  for (size_t i = 0; i < procs.size(); ++i) {
    block->PutPointer(Abi::kTableFirstProc + i * Abi::kTableProcStride, Address(procs[i], faults));
  }
  return block;
}

// Always four entries, in the order new, dispose, size, space. A removed procedure leaves a null
// in its place rather than shortening the list.
std::vector<void*> HostProcs::BufferSuite(const FaultPlan& faults) {
  return {Address(Proc::kSuiteBufferNew, faults), Address(Proc::kSuiteBufferDispose, faults),
          Address(Proc::kSuiteBufferSize, faults), Address(Proc::kSuiteBufferSpace, faults)};
}

}  // namespace Standin
