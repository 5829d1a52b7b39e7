// Host properties: reading and writing through the property procedures, and
// the properties the frame reads at creation and at start.
#include "module/host/four_char_code.h"
#include "module/host/proc_table.h"
#include "module/host/rastrix_plugin.h"

namespace Vireo {
namespace {

// Both get (position 1) and set (position 2) must be present.
bool PropertyTableUsable(const PropertyProcTable* table) {
  return TableCount(table) >= 2 && TableComplete(table, 2);
}

}  // namespace

// The handle procedures are needed as well, because a get can hand back a handle that must then be
// disposed of.
bool CRastrixPlugin::HasPropertyProcs() const {
  return HasHandleProcs() && PropertyTableUsable(PropertyProcs());
}

// Reads from the table it is given, not from the attached record. This lets the dispatcher pass
// the record's table directly at creation.
bool CRastrixPlugin::GetHostPropertyFrom(const PropertyProcTable* table, uint32_t signature,
                                         uint32_t key, int32_t index, intptr_t& value) {
  value = 0;
  if (!HasHandleProcs() || !PropertyTableUsable(table)) return false;
  intptr_t simple = 0;
  HostHandle complex = nullptr;
  // Called without a null check because PropertyTableUsable has already confirmed position 1 is
  // present.
  const int16_t error =
      TableProc<GetPropertyProc>(table, 1)(signature, key, index, &simple, &complex);
  // A handle handed over is ours to dispose, whatever the result says.
  DisposeHostHandle(complex);
  // value stays 0 on every false return.
  if (error != 0) return false;
  value = simple;
  return true;
}

bool CRastrixPlugin::GetHostProperty(uint32_t signature, uint32_t key, int32_t index,
                                     intptr_t& value) {
  return GetHostPropertyFrom(PropertyProcs(), signature, key, index, value);
}

// Unlike GetHostPropertyFrom, this keeps the handle on success, and the caller then owns it. On
// failure handle stays null and any handle the host returned is disposed of.
bool CRastrixPlugin::GetHostPropertyHandle(uint32_t signature, uint32_t key, int32_t index,
                                           HostHandle& handle) {
  handle = nullptr;
  if (!HasPropertyProcs()) return false;
  intptr_t simple = 0;
  HostHandle complex = nullptr;
  const int16_t error =
      TableProc<GetPropertyProc>(PropertyProcs(), 1)(signature, key, index, &simple, &complex);
  if (error != 0) {
    DisposeHostHandle(complex);
    return false;
  }
  handle = complex;
  return true;
}

// Sends the simple value with no handle and answers true only when the host returns 0.
bool CRastrixPlugin::SetHostProperty(uint32_t signature, uint32_t key, int32_t index,
                                     intptr_t value) {
  if (!HasPropertyProcs()) return false;
  return TableProc<SetPropertyProc>(PropertyProcs(), 2)(signature, key, index, value, nullptr) == 0;
}

bool CRastrixPlugin::SetHostPropertyHandle(uint32_t signature, uint32_t key, int32_t index,
                                           HostHandle handle) {
  if (!HasPropertyProcs()) return false;
  return TableProc<SetPropertyProc>(PropertyProcs(), 2)(signature, key, index, 0, handle) == 0;
}

void CRastrixPlugin::ReadHighDpiProperty(const PropertyProcTable* /*propertyProcs*/) {
  // Only the windowing toolkit scales its views; a filter without views has
  // nothing to read here.
}

// Falls back to brightness 1 and a dark interface when the properties cannot be read. A UIBR value
// of 0, 2 or 3 is kept as is, and anything else becomes 1 (for example 5 becomes 1). LGTB counts
// as light only when it is exactly 1.
void CRastrixPlugin::ReadHostInterfaceProperties(const PropertyProcTable* propertyProcs) {
  intptr_t value = 0;
  interfaceBrightness_ = 1;
  if (GetHostPropertyFrom(propertyProcs, kHostPropertySignature, FourCharCode("UIBR"), 0, value)) {
    interfaceBrightness_ = (value == 0 || value == 2 || value == 3) ? static_cast<int>(value) : 1;
  }
  lightInterface_ =
      GetHostPropertyFrom(propertyProcs, kHostPropertySignature, FourCharCode("LGTB"), 0, value) &&
      value == 1;
}

// Reads through the attached record's table. Any nonzero value sets the flag, and a failed read
// leaves it as it was.
void CRastrixPlugin::ReadHostStartFlag() {
  intptr_t value = 0;
  if (GetHostProperty(kHostPropertySignature, FourCharCode("zScW"), 0, value)) {
    hostStartFlag_ = value != 0;
  }
}

}  // namespace Vireo
