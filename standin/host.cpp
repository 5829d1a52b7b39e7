// The host's record keeping around the entry point: writing the record for a
// run, calling the module, and checking what it left behind.
#include "standin/host.h"

#include "standin/fourcc.h"
#include "standin/host_procs.h"

namespace Standin {

namespace {

// Set only while a call into the module is under way, so a callback procedure can find its host;
// being per thread, hosts on different threads do not see each other.
thread_local Host* g_current = nullptr;

// Written before each call so that a result word left unwritten, or a write into the data slot,
// can be seen afterwards.
constexpr int16_t kResultSentinel = 0x7EAD;
constexpr intptr_t kDataSlotSentinel = 0x0DA7A51;
constexpr uint32_t kHostSignature = FourCC("RSTX");

// Sets the current host for the duration of one call into the module.
class CurrentHost {
 public:
  // Saves the previous value and restores it on destruction, so nested calls and exceptions leave
  // the right host current.
  explicit CurrentHost(Host* host) : previous_(g_current) { g_current = host; }
  ~CurrentHost() { g_current = previous_; }
  CurrentHost(const CurrentHost&) = delete;
  CurrentHost& operator=(const CurrentHost&) = delete;

 private:
  Host* previous_;
};

}  // namespace

Host::Host(Module& module, Document document) : module_(module), document_(std::move(document)) {
  // Offered from construction on, built from this host's fault plan.
  suites_.Offer(kBufferSuiteName, kBufferSuiteVersion, HostProcs::BufferSuite(faults_));
}

Host::~Host() = default;

Host* Host::Current() {
  return g_current;
}

// Owned as handed over, so the module may dispose or replace it and CollectDescriptor will accept
// it.
Abi::Handle Host::SeedDescriptorHandle(const Descriptor& descriptor) {
  Abi::Handle handle =
      handles_.Create(descriptor.Serialize(), HandleOwner::kHandedOver, "earlier descriptor");
  descriptorBlock_.PutPointer(Abi::DescriptorParameters::kDescriptor, handle);
  return handle;
}

// Every table is rebuilt from the fault plan as it is now, so faults set between runs take effect.
// The buffer suite is offered again only while that name and version are still on offer.
void Host::WriteTables() {
  for (int t = 0; t < kTableCount; ++t) {
    auto table = static_cast<Table>(t);
    tables_[static_cast<size_t>(t)] = HostProcs::BuildTable(table, faults_);
  }
  if (suites_.Offered(kBufferSuiteName, kBufferSuiteVersion)) {
    suites_.Offer(kBufferSuiteName, kBufferSuiteVersion, HostProcs::BufferSuite(faults_));
  }
}

void Host::BeginRun() {
  // A descriptor the host did not collect last time is the host's to free.
  if (Abi::Handle left = descriptorBlock_.GetPointer(Abi::DescriptorParameters::kDescriptor)) {
    std::string ignored;
    handles_.Dispose(left, &ignored);
  }
  record_.Clear();
  about_.Clear();
  descriptorBlock_.Clear();
  platformData_.Clear();
  progress_.clear();
  abortCalls_ = 0;
  events_.clear();
  descriptor_.reset();
  input_.reset();
  output_.reset();
  tokens_.clear();
  outputChangeNoted_ = false;
  WriteTables();

  // Gives null for a table slot that holds nothing, so the record carries a null pointer there.
  auto table = [&](Table t) -> const void* {
    const auto& block = tables_[static_cast<size_t>(t)];
    return block ? block->Data() : nullptr;
  };
  namespace F = Abi::Filter;
  record_.PutPointer(F::kAbortProc, HostProcs::Address(Proc::kAbort, faults_));
  record_.PutPointer(F::kProgressProc, HostProcs::Address(Proc::kProgress, faults_));
  // Narrowed to 16 bits; Detect keeps both sides at or below 32767 before a host is made.
  record_.Put<int16_t>(F::kImageRows, static_cast<int16_t>(document_.height));
  record_.Put<int16_t>(F::kImageColumns, static_cast<int16_t>(document_.width));
  record_.Put<int16_t>(F::kPlanes, document_.planes);
  for (size_t i = 0; i < 4; ++i) {
    record_.Put<int16_t>(F::kFilterRect + 2 * i, static_cast<int16_t>(document_.filterRect[i]));
  }
  record_.Put<int32_t>(F::kMaxSpace, document_.maxSpace);
  // Starts at 0 each run; Run reads it, along with maxSpace, after prepare to report what the
  // module asked for.
  record_.Put<int32_t>(F::kBufferSpace, 0);
  record_.Put<uint32_t>(F::kHostSignature, kHostSignature);
  record_.Put<int16_t>(F::kImageMode, document_.imageMode);
  record_.PutPointer(F::kPlatformData,
                     faults_.Shape(Table::kPlatformData).absent ? nullptr : platformData_.Data());
  record_.PutPointer(F::kBufferProcs, table(Table::kBuffer));
  record_.PutPointer(F::kRecordProcs, table(Table::kDataRecord));
  record_.PutPointer(F::kHandleProcs, table(Table::kHandle));
  record_.Put<int16_t>(F::kFilterCase, document_.filterCase);
  record_.PutPointer(F::kAdvanceState, HostProcs::Address(Proc::kAdvanceState, faults_));
  record_.PutPointer(F::kPropertyProcs, table(Table::kProperty));
  record_.PutPointer(F::kDescriptorParameters, faults_.Shape(Table::kDescriptorParameters).absent
                                                   ? nullptr
                                                   : descriptorBlock_.Data());
  record_.PutPointer(F::kBasicSuite, table(Table::kBasicSuite));
  record_.PutPointer(F::kPluginRef, &pluginReference_);

  // The about block shares the platform data pointer the filter record got, including null when
  // that table is absent.
  about_.PutPointer(Abi::About::kPlatformData, record_.GetPointer(F::kPlatformData));
  about_.PutPointer(Abi::About::kBasicSuite, table(Table::kBasicSuite));
  about_.PutPointer(Abi::About::kPluginRef, &pluginReference_);

  descriptorBlock_.PutPointer(Abi::DescriptorParameters::kWriteProcs,
                              table(Table::kDescriptorWrite));
}

int16_t Host::Call(int16_t selector) {
  // About gets its own block; every other selector gets the filter record.
  return CallWithRecord(selector, selector == kAbout ? about_.Data() : record_.Data());
}

// Every call is checked the same way afterwards: the sentinels, the output buffer, and, only after
// finish, the descriptor. An exception escaping the module is noted instead of propagating.
int16_t Host::CallWithRecord(int16_t selector, void* record) {
  int16_t result = kResultSentinel;
  dataSlot_ = kDataSlotSentinel;
  std::string name = "selector " + std::to_string(selector);
  try {
    // Inside the try block, so the previous host is restored during unwinding, before the catch
    // runs.
    CurrentHost current(this);
    module_.Call(selector, record, &dataSlot_, &result);
  } catch (...) {
    Note("an exception left the entry point at " + name);
  }
  if (result == kResultSentinel) Note(name + " left the result word unwritten");
  if (dataSlot_ != kDataSlotSentinel) Note(name + " wrote into the data slot");
  CheckOutputUnchanged();
  if (selector == kFinish) CollectDescriptor();
  return result;
}

// Each step runs only if the plan asks for it and everything before it is going. With
// stopOnFailure off, a nonzero answer does not stop later selectors. CheckRunEnd runs however far
// the run got.
RunReport Host::Run(const RunPlan& plan) {
  BeginRun();
  RunReport report;
  auto send = [&](int16_t selector) {
    report.called[static_cast<size_t>(selector)] = true;
    int16_t result = Call(selector);
    report.results[static_cast<size_t>(selector)] = result;
    return result == 0 || !plan.stopOnFailure;
  };
  bool going = true;
  if (going && plan.parameters) going = send(kParameters);
  if (going && plan.prepare) {
    going = send(kPrepare);
    // Read right after prepare whatever it answered, as long as it was called.
    report.maxSpaceAfterPrepare = record_.Get<int32_t>(Abi::Filter::kMaxSpace);
    report.bufferSpaceAfterPrepare = record_.Get<int32_t>(Abi::Filter::kBufferSpace);
  }
  if (going && plan.start) going = send(kStart);
  for (int i = 0; going && i < plan.continues; ++i) going = send(kContinue);
  if (going && plan.finish) send(kFinish);
  CheckRunEnd();
  return report;
}

// Only module-owned handles are freed. Write tokens are forgotten, while suite and host buffers
// are just counted.
void Host::CheckRunEnd() {
  // Leaks are freed once noted, as a host does at the end of a call, so that a
  // later run reports only its own.
  for (HandleInfo* info : handles_.Live(HandleOwner::kModule)) {
    Note("leaked " + HandleRegistry::Describe(*info));
    std::string ignored;
    handles_.Dispose(info, &ignored);
  }
  if (!tokens_.empty()) {
    Note(std::to_string(tokens_.size()) + " descriptor write token(s) opened and never closed");
    tokens_.clear();
  }
  if (suiteBuffers_.Outstanding() > 0) {
    Note(std::to_string(suiteBuffers_.Outstanding()) + " buffer suite block(s) never disposed");
  }
  if (recordBuffers_.Outstanding() > 0) {
    Note(std::to_string(recordBuffers_.Outstanding()) + " host buffer(s) never freed");
  }
}

// The slot is emptied before any check, so the next BeginRun does not dispose this handle again. A
// handle the module made itself is noted and left live, not disposed.
void Host::CollectDescriptor() {
  if (faults_.Shape(Table::kDescriptorParameters).absent) return;
  Abi::Handle handle = descriptorBlock_.GetPointer(Abi::DescriptorParameters::kDescriptor);
  if (handle == nullptr) return;
  descriptorBlock_.PutPointer(Abi::DescriptorParameters::kDescriptor, nullptr);
  std::string problem;
  HandleInfo* info = handles_.FindLive(handle, &problem);
  if (info == nullptr) {
    Note("the descriptor left in the parameter block is " + problem);
    return;
  }
  if (info->owner != HandleOwner::kHandedOver) {
    Note("the descriptor left in the parameter block is not one the host made (" +
         HandleRegistry::Describe(*info) + ")");
    return;
  }
  // Replaces any earlier result; the handle is disposed below even when parsing fails.
  descriptor_ = Descriptor::Parse(info->bytes, &problem);
  if (!descriptor_) Note("the descriptor left in the parameter block is " + problem);
  handles_.Dispose(handle, &problem);
}

void Host::CheckOutputUnchanged() {
  // A change is noted once per run, since BeginRun resets the flag; later calls are not rechecked
  // after the first report.
  if (!output_ || outputChangeNoted_) return;
  int64_t at = output_->FirstChange(document_);
  if (at >= 0) {
    Note("the output buffer changed at byte " + std::to_string(at));
    outputChangeNoted_ = true;
  }
}

std::optional<int32_t> Host::Enter(Proc proc, uint64_t handle, int64_t value) {
  // Abort and progress calls are counted but not logged as events.
  if (proc != Proc::kAbort && proc != Proc::kProgress) events_.push_back({proc, handle, value});
  // May throw HostRaised when this call is scheduled to raise.
  return faults_.Count(proc);
}

uint64_t Host::HandleId(Abi::Handle handle) const {
  const HandleInfo* info = handles_.Find(handle);
  // Answers 0 for a value the host never gave out.
  return info == nullptr ? 0 : info->id;
}

Abi::Handle Host::RecordHandle(const StoredRecord& record, uint32_t type, int32_t index) {
  // One handle per stored record, found by serial, so asking again for the same record gives the
  // same handle.
  for (const auto& [serial, handle] : recordHandles_) {
    if (serial == record.serial) return handle;
  }
  Abi::Handle handle =
      handles_.Create(record.bytes, HandleOwner::kHost,
                      "stored record '" + FourCCText(type) + "' " + std::to_string(index));
  recordHandles_.emplace_back(record.serial, handle);
  return handle;
}

}  // namespace Standin
