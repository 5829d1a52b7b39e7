// A module written inside the test, and the fixture that runs a stand-in host
// around it: its entry point runs what the test scripts, and reads the host's
// records by literal byte offsets as a module would, so that the host's own
// layout is checked against the numbers rather than itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "standin/host.h"
#include "standin/module.h"

namespace Scripted {

using Script = std::function<void(int16_t selector, uint8_t* record, int16_t* result)>;

inline Script& CurrentScript() {
  static Script script;
  return script;
}

// The script run by the next calls of the entry point; the result word is 0
// before it runs.
inline void SetScript(Script script) {
  CurrentScript() = std::move(script);
}

inline std::unique_ptr<Standin::Module> MakeModule() {
  return Standin::Module::Wrap(
      [](int16_t selector, void* record, intptr_t* /*data*/, int16_t* result) {
        *result = 0;
        if (CurrentScript()) CurrentScript()(selector, static_cast<uint8_t*>(record), result);
      },
      "scripted test module");
}

template <typename T>
T Read(const void* block, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof(T));
  return value;
}

template <typename T>
void Write(void* block, size_t offset, T value) {
  std::memcpy(static_cast<uint8_t*>(block) + offset, &value, sizeof(T));
}

// The procedure at 1-based `position` of a table of the host (16-bit version,
// 16-bit count, 8-byte pointers from offset 4), typed as F; null when absent.
template <typename F>
F Proc(const void* table, int position) {
  void* address = Read<void*>(table, 4 + 8 * static_cast<size_t>(position - 1));
  F function = nullptr;
  std::memcpy(&function, &address, sizeof function);
  return function;
}

// The procedure pointer stored at `offset` of a record.
template <typename F>
F ProcAt(const void* record, size_t offset) {
  void* address = Read<void*>(record, offset);
  F function = nullptr;
  std::memcpy(&function, &address, sizeof function);
  return function;
}

// What a module sees of the host through the filter record, by literal offsets.
class HostSide {
 public:
  explicit HostSide(uint8_t* record) : record_(record) {}
  uint8_t* Record() const { return record_; }
  void* At(size_t offset) const { return Read<void*>(record_, offset); }

  void* HandleTable() const { return At(256); }
  void* RecordTable() const { return At(232); }
  void* PropertyTable() const { return At(392); }
  void* DescriptorBlock() const { return At(432); }
  void* WriteTable() const { return Read<void*>(DescriptorBlock(), 16); }

  void* NewHandle(int32_t size) const { return Proc<void* (*)(int32_t)>(HandleTable(), 1)(size); }
  void DisposeHandle(void* handle) const { Proc<void (*)(void*)>(HandleTable(), 2)(handle); }
  int32_t HandleSize(void* handle) const {
    return Proc<int32_t (*)(void*)>(HandleTable(), 3)(handle);
  }
  int16_t SetHandleSize(void* handle, int32_t size) const {
    return Proc<int16_t (*)(void*, int32_t)>(HandleTable(), 4)(handle, size);
  }
  uint8_t* Lock(void* handle) const {
    return static_cast<uint8_t*>(Proc<void* (*)(void*, uint8_t)>(HandleTable(), 5)(handle, 0));
  }
  void Unlock(void* handle) const { Proc<void (*)(void*)>(HandleTable(), 6)(handle); }
  void ReleaseHandle(void* handle) const { Proc<void (*)(void*)>(HandleTable(), 8)(handle); }

  int16_t CountRecords(uint32_t type) const {
    return Proc<int16_t (*)(uint32_t)>(RecordTable(), 1)(type);
  }
  void* GetRecord(uint32_t type, int16_t index) const {
    return Proc<void* (*)(uint32_t, int16_t)>(RecordTable(), 2)(type, index);
  }
  void DeleteRecord(uint32_t type, int16_t index) const {
    Proc<void (*)(uint32_t, int16_t)>(RecordTable(), 3)(type, index);
  }
  int16_t AddRecord(uint32_t type, void* handle) const {
    return Proc<int16_t (*)(uint32_t, void*)>(RecordTable(), 4)(type, handle);
  }

  uint8_t Abort() const { return ProcAt<uint8_t (*)()>(record_, 4)(); }
  int16_t AdvanceState() const { return ProcAt<int16_t (*)()>(record_, 280)(); }

  void* OpenWrite() const { return Proc<void* (*)()>(WriteTable(), 1)(); }
  int16_t CloseWrite(void* token, void** descriptor) const {
    return Proc<int16_t (*)(void*, void**)>(WriteTable(), 2)(token, descriptor);
  }
  int16_t PutInteger(void* token, uint32_t key, int32_t value) const {
    return Proc<int16_t (*)(void*, uint32_t, int32_t)>(WriteTable(), 3)(token, key, value);
  }
  int16_t GetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t* simple,
                      void** complex) const {
    return Proc<int16_t (*)(uint32_t, uint32_t, int32_t, intptr_t*, void**)>(PropertyTable(), 1)(
        signature, key, index, simple, complex);
  }
  int16_t SetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t simple) const {
    return Proc<int16_t (*)(uint32_t, uint32_t, int32_t, intptr_t, void*)>(PropertyTable(), 2)(
        signature, key, index, simple, nullptr);
  }

  // The basic suite: a plain list of two pointers (acquire, release).
  int32_t AcquireSuite(const char* name, int32_t version, const void** suite) const {
    void* acquire = Read<void*>(At(464), 0);
    int32_t (*function)(const char*, int32_t, const void**) = nullptr;
    std::memcpy(&function, &acquire, sizeof function);
    return function(name, version, suite);
  }
  int32_t ReleaseSuite(const char* name, int32_t version) const {
    void* release = Read<void*>(At(464), 8);
    int32_t (*function)(const char*, int32_t) = nullptr;
    std::memcpy(&function, &release, sizeof function);
    return function(name, version);
  }

 private:
  uint8_t* record_;
};

}  // namespace Scripted

// A stand-in host around the scripted module: each test scripts what the
// "module" does inside a selector and looks at what the host saw.
class ScriptedHostTest : public ::testing::Test {
 protected:
  explicit ScriptedHostTest(Standin::Document document = Standin::Document(64, 48, 3))
      : module_(Scripted::MakeModule()), host_(*module_, std::move(document)) {}
  ~ScriptedHostTest() override { Scripted::SetScript(nullptr); }

  // Runs `body` as the module's work for one selector of the current run of
  // `host` (this test's host unless named) and answers the result word.
  static int16_t During(Standin::Host& host, int16_t selector,
                        const std::function<void(Scripted::HostSide&)>& body) {
    bool ran = false;
    Scripted::SetScript([&](int16_t, uint8_t* record, int16_t*) {
      ran = true;
      Scripted::HostSide side(record);
      body(side);
    });
    const int16_t result = host.Call(selector);
    // Checks inside the script count only if the host reached the module.
    EXPECT_TRUE(ran) << "the host never called the module for selector " << selector;
    return result;
  }
  int16_t During(int16_t selector, const std::function<void(Scripted::HostSide&)>& body) {
    return During(host_, selector, body);
  }

  // Problems the host noted, one per line, for failure messages.
  std::string Problems() { return host_.Problems().Text(); }

  std::unique_ptr<Standin::Module> module_;
  Standin::Host host_;
};
