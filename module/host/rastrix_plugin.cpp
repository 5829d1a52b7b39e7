// The plug-in object's life and its accessors over the about record.
#include "module/host/rastrix_plugin.h"

namespace Vireo {
namespace {
// Set by each constructor; cleared by the destructor only while it still names that object.
CRastrixPlugin* g_currentPlugin = nullptr;
}

CRastrixPlugin::CRastrixPlugin() {
  g_currentPlugin = this;
}

CRastrixPlugin::~CRastrixPlugin() {
  // Cached suites are released here, before the object ends, so that none stays acquired past it.
  ReleaseCachedSuites();
  if (g_currentPlugin == this) g_currentPlugin = nullptr;
}

CRastrixPlugin* CRastrixPlugin::Current() {
  return g_currentPlugin;
}

void* CRastrixPlugin::PlatformData() const {
  return aboutRecord_ != nullptr ? aboutRecord_->platformData : nullptr;
}

const BasicSuiteTable* CRastrixPlugin::BasicSuite() const {
  return aboutRecord_ != nullptr ? aboutRecord_->basicSuite : nullptr;
}

void* CRastrixPlugin::PluginRef() const {
  return aboutRecord_ != nullptr ? aboutRecord_->pluginRef : nullptr;
}

bool CRastrixPlugin::SplitBufferSpace(uint32_t total, uint32_t& first, uint32_t& second) {
  // Halves the budget and rounds the first part down: a total of 7 gives 3 and 4. It always
  // succeeds.
  first = total >> 1;
  second = total - first;
  return true;
}

}  // namespace Vireo
