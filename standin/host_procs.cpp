// The tables of host procedures the module is handed: which procedure sits where,
// and its address (null where the fault plan removes it).
#include "standin/host_procs.h"

#include <cstring>

#include "standin/host_abi.h"
#include "standin/procs/proc_impl.h"

namespace Standin {

namespace {

constexpr int16_t kTableVersion = 1;

template <typename Function>
void* ToAddress(Function function) {
  void* address = nullptr;
  static_assert(sizeof address == sizeof function);
  std::memcpy(&address, &function, sizeof address);
  return address;
}

}  // namespace

std::vector<Proc> HostProcs::TableProcs(Table table) {
  switch (table) {
    case Table::Handle:
      return {Proc::HandleNew,  Proc::HandleDispose, Proc::HandleGetSize,      Proc::HandleSetSize,
              Proc::HandleLock, Proc::HandleUnlock,  Proc::HandleRecoverSpace, Proc::HandleRelease};
    case Table::DataRecord:
      return {Proc::RecordCount, Proc::RecordGet, Proc::RecordDelete, Proc::RecordAdd};
    case Table::Property:
      return {Proc::PropertyGet, Proc::PropertySet};
    case Table::Buffer:
      return {Proc::BufferAllocate, Proc::BufferLock, Proc::BufferUnlock, Proc::BufferFree,
              Proc::BufferSpace};
    case Table::DescriptorWrite:
      return {Proc::DescriptorOpen, Proc::DescriptorClose, Proc::DescriptorPutInteger,
              Proc::DescriptorPutFloat};
    case Table::BasicSuite:
      return {Proc::SuiteAcquire, Proc::SuiteRelease};
    case Table::DescriptorParameters:
    case Table::PlatformData:
      return {};
  }
  return {};
}

void* HostProcs::Address(Proc proc, const FaultPlan& faults) {
  if (faults.Removed(proc)) return nullptr;
  switch (proc) {
    case Proc::Abort:
      return ToAddress(&ProcImpl::Abort);
    case Proc::Progress:
      return ToAddress(&ProcImpl::Progress);
    case Proc::AdvanceState:
      return ToAddress(&ProcImpl::AdvanceState);
    case Proc::HandleNew:
      return ToAddress(&ProcImpl::NewHandle);
    case Proc::HandleDispose:
      return ToAddress(&ProcImpl::DisposeHandle);
    case Proc::HandleGetSize:
      return ToAddress(&ProcImpl::GetHandleSize);
    case Proc::HandleSetSize:
      return ToAddress(&ProcImpl::SetHandleSize);
    case Proc::HandleLock:
      return ToAddress(&ProcImpl::LockHandle);
    case Proc::HandleUnlock:
      return ToAddress(&ProcImpl::UnlockHandle);
    case Proc::HandleRecoverSpace:
      return ToAddress(&ProcImpl::RecoverSpace);
    case Proc::HandleRelease:
      return ToAddress(&ProcImpl::ReleaseHandle);
    case Proc::RecordCount:
      return ToAddress(&ProcImpl::CountRecords);
    case Proc::RecordGet:
      return ToAddress(&ProcImpl::GetRecord);
    case Proc::RecordDelete:
      return ToAddress(&ProcImpl::DeleteRecord);
    case Proc::RecordAdd:
      return ToAddress(&ProcImpl::AddRecord);
    case Proc::PropertyGet:
      return ToAddress(&ProcImpl::GetProperty);
    case Proc::PropertySet:
      return ToAddress(&ProcImpl::SetProperty);
    case Proc::BufferAllocate:
      return ToAddress(&ProcImpl::AllocateBuffer);
    case Proc::BufferLock:
      return ToAddress(&ProcImpl::LockBuffer);
    case Proc::BufferUnlock:
      return ToAddress(&ProcImpl::UnlockBuffer);
    case Proc::BufferFree:
      return ToAddress(&ProcImpl::FreeBuffer);
    case Proc::BufferSpace:
      return ToAddress(&ProcImpl::BufferSpace);
    case Proc::DescriptorOpen:
      return ToAddress(&ProcImpl::OpenWrite);
    case Proc::DescriptorClose:
      return ToAddress(&ProcImpl::CloseWrite);
    case Proc::DescriptorPutInteger:
      return ToAddress(&ProcImpl::PutInteger);
    case Proc::DescriptorPutFloat:
      return ToAddress(&ProcImpl::PutFloat);
    case Proc::SuiteAcquire:
      return ToAddress(&ProcImpl::AcquireSuite);
    case Proc::SuiteRelease:
      return ToAddress(&ProcImpl::ReleaseSuite);
    case Proc::SuiteBufferNew:
      return ToAddress(&ProcImpl::SuiteNewBuffer);
    case Proc::SuiteBufferDispose:
      return ToAddress(&ProcImpl::SuiteDisposeBuffer);
    case Proc::SuiteBufferSize:
      return ToAddress(&ProcImpl::SuiteBufferSize);
    case Proc::SuiteBufferSpace:
      return ToAddress(&ProcImpl::SuiteBufferSpace);
  }
  return nullptr;
}

std::unique_ptr<ByteBlock> HostProcs::BuildTable(Table table, const FaultPlan& faults) {
  const TableShape& shape = faults.Shape(table);
  std::vector<Proc> procs = TableProcs(table);
  if (shape.absent || procs.empty()) return nullptr;
  if (table == Table::BasicSuite) {
    auto block = std::make_unique<ByteBlock>(procs.size() * Abi::kTableProcStride);
    for (size_t i = 0; i < procs.size(); ++i) {
      block->PutPointer(i * Abi::kTableProcStride, Address(procs[i], faults));
    }
    return block;
  }
  auto block =
      std::make_unique<ByteBlock>(Abi::kTableFirstProc + procs.size() * Abi::kTableProcStride);
  block->Put<int16_t>(Abi::kTableVersion, kTableVersion);
  block->Put<int16_t>(Abi::kTableCount, shape.count.value_or(static_cast<int16_t>(procs.size())));
  for (size_t i = 0; i < procs.size(); ++i) {
    block->PutPointer(Abi::kTableFirstProc + i * Abi::kTableProcStride, Address(procs[i], faults));
  }
  return block;
}

std::vector<void*> HostProcs::BufferSuite(const FaultPlan& faults) {
  return {Address(Proc::SuiteBufferNew, faults), Address(Proc::SuiteBufferDispose, faults),
          Address(Proc::SuiteBufferSize, faults), Address(Proc::SuiteBufferSpace, faults)};
}

}  // namespace Standin
