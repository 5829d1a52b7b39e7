// The operating-system error routines.
#include "module/core/os_throw.h"

#include "module/core/debug_trace.h"
#include "module/core/system_error.h"
#include "module/platform/platform.h"

namespace Vireo {
namespace {

// Traces the routine message with the caller's file and line without letting the trace throw, then
// throws CSystemError; off the main thread the trace is only posted as an event, but the throw
// still happens here at once.
[[noreturn]] void TraceAndThrow(const char* routine, uint32_t number, const char* file, int line) {
  DebugTrace(routine, file, line, false);
  throw CSystemError(number);
}

// Returns the platform error when it is nonzero, else the fallback.
uint32_t LastErrorOr(uint32_t fallback) {
  const uint32_t last = Platform::LastSystemError();
  return last != 0 ? last : fallback;
}

}  // namespace

// Zero means success and returns quietly.
void OSThrow(uint32_t number, const char* file, int line) {
  if (number != 0) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrow\".", number, file, line);
  }
}

// Throws the given number when condition is false.
void OSThrowFalse(bool condition, uint32_t number, const char* file, int line) {
  if (!condition) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrowFalse\".", number, file, line);
  }
}

// A zero value fails with the given number.
void OSThrowZero(int64_t value, uint32_t number, const char* file, int line) {
  if (value == 0) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrowZero\".", number, file, line);
  }
}

// A null pointer always reports kSystemOutOfMemory.
void OSThrowNull(const void* pointer, const char* file, int line) {
  if (pointer == nullptr) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrowNull\".", kSystemOutOfMemory, file,
                  line);
  }
}

// Throws only when the platform holds a nonzero last error.
void OSThrowLast(const char* file, int line) {
  if (const uint32_t last = Platform::LastSystemError(); last != 0) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrowLast\".", last, file, line);
  }
}

// Here the platform number is used as reported, with no fallback.
void OSThrowLastFalse(bool condition, const char* file, int line) {
  if (!condition) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrowLastFalse\".",
                  Platform::LastSystemError(), file, line);
  }
}

// A zero value fails with the platform's last error, as reported.
void OSThrowLastZero(int64_t value, const char* file, int line) {
  if (value == 0) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrowLastZero\".",
                  Platform::LastSystemError(), file, line);
  }
}

// Falls back to kSystemOutOfMemory when the platform reports no error.
void OSThrowLastNull(const void* pointer, const char* file, int line) {
  if (pointer == nullptr) {
    TraceAndThrow("Exception thrown: \"CSystemError from OSThrowLastNull\".",
                  LastErrorOr(kSystemOutOfMemory), file, line);
  }
}

// The overloads from here on throw the same errors without tracing.
void OSThrow(uint32_t number) {
  if (number != 0) throw CSystemError(number);
}

void OSThrowFalse(bool condition, uint32_t number) {
  if (!condition) throw CSystemError(number);
}

void OSThrowZero(int64_t value, uint32_t number) {
  if (value == 0) throw CSystemError(number);
}

void OSThrowNull(const void* pointer) {
  if (pointer == nullptr) throw CSystemError(kSystemOutOfMemory);
}

void OSThrowLast() {
  if (const uint32_t last = Platform::LastSystemError(); last != 0) throw CSystemError(last);
}

void OSThrowLastFalse(bool condition) {
  if (!condition) throw CSystemError(Platform::LastSystemError());
}

void OSThrowLastZero(int64_t value) {
  if (value == 0) throw CSystemError(Platform::LastSystemError());
}

void OSThrowLastNull(const void* pointer) {
  if (pointer == nullptr) throw CSystemError(LastErrorOr(kSystemOutOfMemory));
}

}  // namespace Vireo
