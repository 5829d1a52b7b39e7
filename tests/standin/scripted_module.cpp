// The scripted entry point.
#include "tests/standin/scripted_module.h"

namespace Scripted {

namespace {

// A function-local static that holds the script for every later call until it is replaced.
Script& CurrentScript() {
  static Script script;
  return script;
}

// The result is set to 0 first, so it stays 0 unless a script sets it, and also when no script is
// set.
void Entry(int16_t selector, void* record, intptr_t* /*data*/, int16_t* result) {
  *result = 0;
  if (CurrentScript()) CurrentScript()(selector, static_cast<uint8_t*>(record), result);
}

}  // namespace

void SetScript(Script script) {
  CurrentScript() = std::move(script);
}

std::unique_ptr<Standin::Module> MakeModule() {
  return Standin::Module::Wrap(&Entry, "scripted test module");
}

}  // namespace Scripted
