// The host procedures as one class, the stand-in host's friend: each procedure is a
// plain function the module calls with no context. It finds the host of the call in
// progress, counts the call (which may fail it, by the fault plan), and never lets an
// exception escape into the module unless the plan says so. A call arriving when no host
// is calling the module is answered with the procedure's neutral value. The definitions
// are grouped by the table that carries them, one file each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standin/host.h"
#include "standin/host_abi.h"

namespace Standin {

class ProcImpl {
 public:
  // Runs `body` for the current host, or answers `neutral` without one or when
  // the body throws (noted as a problem of the host's own). Only a raise the
  // fault plan asked for leaves a procedure.
  template <typename Result, typename Body>
  static Result Guard(Proc proc, Result neutral, Body body) {
    Host* host = Host::Current();
    if (host == nullptr) return neutral;
    try {
      return body(*host);
    } catch (const HostRaised&) {
      throw;
    } catch (const std::exception& error) {
      host->Note(std::string("the host failed inside ") + ProcName(proc) + ": " + error.what());
    } catch (...) {
      host->Note(std::string("the host failed inside ") + ProcName(proc));
    }
    return neutral;
  }
  template <typename Body>
  static void GuardVoid(Proc proc, Body body) {
    Guard(proc, 0, [&](Host& host) {
      body(host);
      return 0;
    });
  }

  // The filter record's callbacks: abort, progress and advance state, which delivers
  // the requested rectangles and planes in fresh buffers. (procs/callbacks.cpp)
  static uint8_t Abort();
  static void Progress(int32_t done, int32_t total);
  static int16_t AdvanceState();
  static BufferRequest ReadRequest(const ByteBlock& record, size_t rect, size_t loPlane,
                                   size_t hiPlane);
  static int16_t Deliver(Host& host);

  // The handle procedures: blocks the module asks for, sizes, locks and disposal.
  // (procs/handles.cpp)
  static Abi::Handle NewHandle(int32_t size);
  static void DisposeHandle(Abi::Handle handle);
  static void ReleaseHandle(Abi::Handle handle);
  static int32_t GetHandleSize(Abi::Handle handle);
  static int16_t SetHandleSize(Abi::Handle handle, int32_t size);
  static void* LockHandle(Abi::Handle handle, uint8_t /*moveHigh*/);
  static void UnlockHandle(Abi::Handle handle);
  static void RecoverSpace(int32_t size);
  static void Dispose(Proc proc, Abi::Handle handle);
  static HandleInfo* Live(Host& host, Proc proc, Abi::Handle handle);

  // The data-record procedures: the document's records, counted, read, deleted, added.
  // (procs/data_records.cpp)
  static int16_t CountRecords(uint32_t type);
  static Abi::Handle GetRecord(uint32_t type, int16_t index);
  static void DeleteRecord(uint32_t type, int16_t index);
  static int16_t AddRecord(uint32_t type, Abi::Handle handle);
  static void Forget(Host& host, uint64_t serial);

  // The property procedures: the host's properties, read and written. (procs/properties.cpp)
  static int16_t GetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t* simple,
                             Abi::Handle* complex);
  static int16_t SetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t simple,
                             Abi::Handle complex);

  // The buffer procedures of the record and of the buffer suite, both held to the
  // host's buffer space. (procs/buffers.cpp)
  static int16_t AllocateBuffer(int32_t size, Abi::BufferId* id);
  static void* LockBuffer(Abi::BufferId id, uint8_t /*moveHigh*/);
  static void UnlockBuffer(Abi::BufferId id);
  static void FreeBuffer(Abi::BufferId id);
  static int32_t BufferSpace();
  static void* SuiteNewBuffer(uint32_t* requestedSize, uint32_t minimumSize);
  static void SuiteDisposeBuffer(void** buffer);
  static uint32_t SuiteBufferSize(void* buffer);
  static uint32_t SuiteBufferSpace();
  static int64_t Space(const Host& host, const BufferUse& use);
  static std::unique_ptr<Host::OwnedBuffer> MakeBuffer(Host& host, uint32_t size, BufferUse& use);
  static Host::OwnedBuffer* FindRecordBuffer(Host& host, Proc proc, Abi::BufferId id);
  static void Drop(Host::BufferList& list, Abi::BufferId id, BufferUse& use);

  // The descriptor write procedures: a token per descriptor under construction.
  // (procs/descriptor_write.cpp)
  static Abi::WriteToken OpenWrite();
  static int16_t CloseWrite(Abi::WriteToken token, Abi::Handle* descriptor);
  static int16_t PutInteger(Abi::WriteToken token, uint32_t key, int32_t value);
  static int16_t PutFloat(Abi::WriteToken token, uint32_t key, const double* value);
  using TokenList = std::vector<std::unique_ptr<Host::OpenToken>>;
  static TokenList::iterator FindToken(Host& host, Abi::WriteToken token);

  // The basic suite: suites acquired and released by name and version. (procs/suites.cpp)
  static int32_t AcquireSuite(const char* name, int32_t version, const void** suite);
  static int32_t ReleaseSuite(const char* name, int32_t version);
};

}  // namespace Standin
