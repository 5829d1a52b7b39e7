// CRastrixFilter: life, accessors, default handlers and the six guards.
#include "module/host/rastrix_filter.h"

#include "module/core/rastrix_error.h"
#include "module/host/selector_guard.h"

namespace Vireo {
namespace {

// Set by each filter constructor, so it names the most recently built filter; it is kept apart
// from the plug-in base's own current pointer.
CRastrixFilter* g_currentFilter = nullptr;

// A filter selector without its record cannot do anything the host asked.
void RequireRecord(const void* record) {
  // The CRastrixError leaves through the selector guard, which answers kParamErr's code to the
  // host without showing anything to the user.
  if (record == nullptr) throw CRastrixError(kParamErr);
}

}  // namespace

CRastrixFilter::CRastrixFilter(uint32_t runFlags) : runFlags_(runFlags) {
  // A later filter takes this slot over from an earlier one.
  g_currentFilter = this;
}

CRastrixFilter::~CRastrixFilter() {
  // Cleared only while it still names this object, so destroying an older filter does not
  // unregister a newer one.
  if (g_currentFilter == this) g_currentFilter = nullptr;
}

CRastrixFilter* CRastrixFilter::Current() {
  return g_currentFilter;
}

// Unlike the accessors below, which answer null, this throws when no record is attached, so
// callers may use the record's fields directly.
FilterRecord& CRastrixFilter::AttachedRecord() const {
  RequireRecord(filterRecord_);
  return *filterRecord_;
}

// Each filter-record accessor answers null, or 0 for the signature, until a record is attached by
// AttachFilterRecord or by a selector guard.
const BufferProcTable* CRastrixFilter::BufferProcs() const {
  return filterRecord_ != nullptr ? filterRecord_->bufferProcs : nullptr;
}

const DataRecordProcTable* CRastrixFilter::DataRecordProcs() const {
  return filterRecord_ != nullptr ? filterRecord_->dataRecordProcs : nullptr;
}

const HandleProcTable* CRastrixFilter::HandleProcs() const {
  return filterRecord_ != nullptr ? filterRecord_->handleProcs : nullptr;
}

const PropertyProcTable* CRastrixFilter::PropertyProcs() const {
  return filterRecord_ != nullptr ? filterRecord_->propertyProcs : nullptr;
}

AbortProc CRastrixFilter::AbortProcedure() const {
  return filterRecord_ != nullptr ? filterRecord_->abortProc : nullptr;
}

ProgressProc CRastrixFilter::ProgressProcedure() const {
  return filterRecord_ != nullptr ? filterRecord_->progressProc : nullptr;
}

uint32_t CRastrixFilter::HostSignature() const {
  return filterRecord_ != nullptr ? filterRecord_->hostSignature : 0;
}

AdvanceStateProc CRastrixFilter::AdvanceStateProcedure() const {
  return filterRecord_ != nullptr ? filterRecord_->advanceState : nullptr;
}

DescriptorParameters* CRastrixFilter::DescriptorParams() const {
  return filterRecord_ != nullptr ? filterRecord_->descriptorParameters : nullptr;
}

// These three fall back to the base class, which answers from an attached about record, so they
// still answer when only the about selector has run.
void* CRastrixFilter::PlatformData() const {
  return filterRecord_ != nullptr ? filterRecord_->platformData : CRastrixPlugin::PlatformData();
}

const BasicSuiteTable* CRastrixFilter::BasicSuite() const {
  return filterRecord_ != nullptr ? filterRecord_->basicSuite : CRastrixPlugin::BasicSuite();
}

void* CRastrixFilter::PluginRef() const {
  return filterRecord_ != nullptr ? filterRecord_->pluginRef : CRastrixPlugin::PluginRef();
}

// A dialog is wanted only when parameters were served this run and the host either gave no
// descriptor parameters or set playInfo to 1; with playInfo 0 the answer is false even after
// parameters.
bool CRastrixFilter::IsDialogWanted() const {
  const DescriptorParameters* parameters = DescriptorParams();
  const bool hostAllows = parameters == nullptr || parameters->playInfo == 1;
  return hostAllows && (runFlags_ & kParametersServed) != 0;
}

void CRastrixFilter::SetUpMemory() {
  // memoryReady_ is set only after PrepareFrameworkMemory returns, so a set-up that throws is
  // tried again at the next prepare or start.
  if (memoryReady_) return;
  PrepareFrameworkMemory();
  memoryReady_ = true;
}

void CRastrixFilter::DoAbout(const AboutRecord* /*record*/, intptr_t* /*dataSlot*/) {
  // The framework's about display belongs to the windowing toolkit.
}

bool CRastrixFilter::DoParameters(FilterRecord* /*record*/, intptr_t* /*dataSlot*/) {
  // Default handlers: in the guards, true becomes the host result 0 and false becomes 1.
  return true;
}

bool CRastrixFilter::DoPrepare() {
  return true;
}

bool CRastrixFilter::DoStart() {
  // The base start fails, so unless a subclass overrides it, OnStart answers 1 and clears the
  // parameters mark.
  return false;
}

bool CRastrixFilter::DoContinue(FilterRecord* /*record*/, intptr_t* /*dataSlot*/) {
  return true;
}

void CRastrixFilter::DoFinish(FilterRecord* /*record*/, intptr_t* /*dataSlot*/) {}

void CRastrixFilter::EnterFilterSelector(void* record, intptr_t* dataSlot, int16_t selector) {
  filterRecord_ = static_cast<FilterRecord*>(record);
  dataSlot_ = dataSlot;
  selector_ = selector;
  // Sets kServingFilterSelector without clearing kServingAbout.
  SetProcessFlags(kServingFilterSelector, 0);
}

int16_t CRastrixFilter::OnAbout(void* record, intptr_t* dataSlot) {
  return RunSelectorGuarded([&]() -> int16_t {
    // The about record is attached before the null check, so a null record also leaves the plug-in
    // accessors answering null.
    AttachAboutRecord(static_cast<const AboutRecord*>(record));
    dataSlot_ = dataSlot;
    selector_ = 0;
    SetProcessFlags(kServingAbout, kServingFilterSelector);
    // An about run is not a filter run, so a parameters mark left from before must not make
    // IsDialogWanted true.
    runFlags_ &= ~kParametersServed;
    RequireRecord(record);
    DoAbout(static_cast<const AboutRecord*>(record), dataSlot);
    SetProcessFlags(0, kServingAbout);
    return 0;
  });
}

int16_t CRastrixFilter::OnParameters(void* record, intptr_t* dataSlot) {
  return RunSelectorGuarded([&]() -> int16_t {
    EnterFilterSelector(record, dataSlot, 1);
    // Marked before the record check and before DoParameters, so the mark stays set even when
    // either of them fails.
    runFlags_ |= kParametersServed;
    RequireRecord(record);
    return DoParameters(filterRecord_, dataSlot) ? 0 : 1;
  });
}

int16_t CRastrixFilter::OnPrepare(void* record, intptr_t* dataSlot) {
  return RunSelectorGuarded([&]() -> int16_t {
    EnterFilterSelector(record, dataSlot, 2);
    RequireRecord(record);
    // NegotiateBufferSpace runs first and short-circuits: DoPrepare is not called when negotiation
    // fails, and either failure drops the parameters mark.
    if (NegotiateBufferSpace() && DoPrepare()) return 0;
    runFlags_ &= ~kParametersServed;
    return 1;
  });
}

int16_t CRastrixFilter::OnStart(void* record, intptr_t* dataSlot) {
  return RunSelectorGuarded([&]() -> int16_t {
    EnterFilterSelector(record, dataSlot, 3);
    RequireRecord(record);
    // Order matters: the host start flag is read and memory is set up, which reads bufferSpace
    // from the record, before the filter's own DoStart runs.
    ReadHostStartFlag();
    SetUpMemory();
    if (DoStart()) return 0;
    runFlags_ &= ~kParametersServed;
    return 1;
  });
}

int16_t CRastrixFilter::OnContinue(void* record, intptr_t* dataSlot) {
  return RunSelectorGuarded([&]() -> int16_t {
    EnterFilterSelector(record, dataSlot, 4);
    RequireRecord(record);
    return DoContinue(filterRecord_, dataSlot) ? 0 : 1;
  });
}

int16_t CRastrixFilter::OnFinish(void* record, intptr_t* dataSlot) {
  return RunSelectorGuarded([&]() -> int16_t {
    EnterFilterSelector(record, dataSlot, 5);
    RequireRecord(record);
    DoFinish(filterRecord_, dataSlot);
    // Cleared after DoFinish, so the handler can still read through RunFlags whether parameters
    // were served in this run.
    runFlags_ &= ~kParametersServed;
    return 0;
  });
}

}  // namespace Vireo
