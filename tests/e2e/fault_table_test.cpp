// One table of host faults during a whole run: each row sets up a host that
// fails, raises, lacks a procedure or a table, cancels, or lies at buffer
// delivery, and states what the host must see after the run: the result words
// in selector order, the 'fRNG' records, the descriptor and the alerts; and,
// for every row, that no handle leaked or was freed twice.
#include <algorithm>
#include <functional>

#include "standin/fourcc.h"
#include "tests/e2e/e2e_support.h"

namespace {

using E2E::FailureRecord;
using E2E::ModuleTest;
using E2E::RecordValues;
using Standin::ByteBlock;
using Standin::Delivery;
using Standin::FourCC;
using Standin::Host;
using Standin::Proc;
using Standin::Table;

constexpr int16_t kRows = 240, kColumns = 320;

enum class Records {
  kNone,     // no 'fRNG' record at all
  kOld,      // only the record the document held before the run
  kFailure,  // the whole-document failure record
  kFound,    // one record with confidence 255
};

struct Outcome {
  std::array<int16_t, 6> results;  // about, parameters, prepare, start, continue, finish
  Records records;
  size_t keys;  // of the descriptor handed over; 0: none handed over
  size_t alerts;
};

// A whole run that finds the photo.
constexpr Outcome kFound = {{}, Records::kFound, 10, 0};
// A frame the module cannot trust: the failure record, every selector 0.
constexpr Outcome kRefused = {{}, Records::kFailure, 10, 0};
// A cancel, or a host error kept for continue: continue answers 1, and no
// descriptor is handed over.
constexpr Outcome kContinueFails = {{0, 0, 0, 0, 1, 0}, Records::kFailure, 0, 0};

struct FaultRow {
  const char* what;
  std::function<void(Host&)> setUp;
  Outcome outcome;
  Standin::RunPlan plan = {.stopOnFailure = false};
};

std::function<void(Host&)> Fail(Proc proc, int32_t call, int32_t code = 0) {
  return [=](Host& h) { h.Faults().FailAt(proc, call, 1, code); };
}
std::function<void(Host&)> Raise(Proc proc, int32_t call) {
  return [=](Host& h) { h.Faults().RaiseAt(proc, call); };
}
// Cancels from abort test `call` of the run (only there unless sticky).
std::function<void(Host&)> Cancel(int32_t call, bool sticky = true) {
  return [=](Host& h) { h.CancelAt(call, sticky); };
}
// Cancels at abort test `offset` after the last one a clean run of start asks:
// 0 is start's last, 1 is continue's.
std::function<void(Host&)> CancelAfterStart(int32_t offset) {
  return [=](Host& h) {
    h.Run();
    h.CancelAt(h.AbortCalls() - 1 + offset);  // the last abort test of a run is continue's
  };
}
std::function<void(Host&)> Deliver(std::function<void(Delivery&, ByteBlock&)> lie) {
  return [=](Host& h) { h.deliveryHook = lie; };
}
// The input rectangle's bottom, rewritten after delivery.
std::function<void(Host&)> Bottom(int16_t value) {
  return Deliver([value](Delivery&, ByteBlock& record) { record.Put<int16_t>(64 + 4, value); });
}
std::function<void(Host&)> RowBytes(int32_t rowBytes) {
  return Deliver([rowBytes](Delivery& d, ByteBlock&) { d.inRowBytes = rowBytes; });
}
// The host claims success for an enormous frame but hands over a small buffer.
std::function<void(Host&)> Huge(std::array<int32_t, 4> rect) {
  return [rect](Host& h) {
    static std::vector<uint8_t> small(4096, 128);
    h.Doc().filterRect = rect;
    h.deliveryHook = [](Delivery& d, ByteBlock&) {
      d.result = 0;
      d.inData = d.outData = small.data();
      d.inRowBytes = d.outRowBytes = d.inColumnBytes = d.outColumnBytes = 3;
    };
  };
}

using FaultTable = ModuleTest;

TEST_F(FaultTable, EachHostFaultEndsAsTheHostMustSeeIt) {
  constexpr Standin::RunPlan kHostOrder = {};  // stops at a failing selector
  const std::vector<FaultRow> rows = {
      {"nothing wrong", [](Host&) {}, kFound, kHostOrder},
      {"no parameters selector", [](Host&) {}, kFound, {.parameters = false}},
      {"no parameters or prepare selector",
       [](Host&) {},
       kFound,
       {.parameters = false, .prepare = false}},
      {"a host without the buffer suite",
       [](Host& h) { h.Suites().Withdraw(Standin::kBufferSuiteName, 1); }, kFound},
      {"broken scratch volume handles",
       [](Host& h) {
         const uint32_t signature = FourCC("9ZKT");
         // A count that comes with a handle, which is the module's to dispose.
         h.Properties().Set(signature, FourCC("nusv"), 0, {3, std::vector<uint8_t>(2, 0)});
         h.Properties().Set(signature, FourCC("svlp"), 0, {0, std::vector<uint8_t>{}});
         // No terminator and an odd size, then no handle at all.
         h.Properties().Set(signature, FourCC("svlp"), 1, {0, std::vector<uint8_t>(7, 0x41)});
         h.Properties().Set(signature, FourCC("svlp"), 2, {0, std::nullopt});
       },
       kFound},
      // The host's error stays with the object: continue answers 1, finish writes nothing.
      {"advance state fails with -43",
       Fail(Proc::kAdvanceState, 1, -43),
       {{0, 0, 0, 0, 1, 0}, Records::kFailure, 0, 0}},
      // The old records go first; the new one's handle cannot be had. A host code is no alert.
      {"no handle for the record",
       Fail(Proc::kHandleNew, 1),
       {{0, 0, 0, -108, 0, 0}, Records::kNone, 0, 0}},
      {"the record add refused with -34",
       Fail(Proc::kRecordAdd, 1, -34),
       {{0, 0, 0, -34, 0, 0}, Records::kNone, 0, 0},
       kHostOrder},
      // A negative count names no records to replace: none is added beside the old one.
      {"the record count answers -109",
       Fail(Proc::kRecordCount, 1, -109),
       {{0, 0, 0, -109, 0, 0}, Records::kOld, 0, 0},
       kHostOrder},
      {"the record count answers -1",
       Fail(Proc::kRecordCount, 1, -1),
       {{0, 0, 0, -1, 0, 0}, Records::kOld, 0, 0},
       kHostOrder},
      // A data record table too short for the count procedure: no record, no error.
      {"a data record table of three",
       [](Host& h) { h.Faults().SetTable(Table::kDataRecord, {.absent = false, .count = 3}); },
       {{}, Records::kOld, 10, 0}},
      // An exception from a host procedure is shown once and answered with 1.
      {"progress raises",
       Raise(Proc::kProgress, 10),
       {{0, 0, 0, 1, 0, 0}, Records::kOld, 0, 1},
       kHostOrder},
      // The angle is the one float; integers come before and after it. The
      // incomplete descriptor is not handed over, and its token is closed.
      {"the first integer put raises",
       Raise(Proc::kDescriptorPutInteger, 1),
       {{0, 0, 0, 0, 0, 1}, Records::kFound, 0, 1}},
      {"the second integer put raises",
       Raise(Proc::kDescriptorPutInteger, 2),
       {{0, 0, 0, 0, 0, 1}, Records::kFound, 0, 1}},
      // A put that fails leaves its key out; the others are written.
      {"the float put fails with -1",
       Fail(Proc::kDescriptorPutFloat, 1, -1),
       {{}, Records::kFound, 9, 0}},
      {"the float put raises",
       Raise(Proc::kDescriptorPutFloat, 1),
       {{0, 0, 0, 0, 0, 1}, Records::kFound, 0, 1}},
      // The record's handle is the last one locked before it is published.
      {"the lock while publishing raises",
       [](Host& h) {
         h.Run();
         const int32_t locks = h.Calls(Proc::kHandleLock);
         h.Faults().ResetCalls();
         h.Faults().RaiseAt(Proc::kHandleLock, locks);
       },
       {{0, 0, 0, 1, 0, 0}, Records::kNone, 0, 1},
       kHostOrder},
      {"cancel at the first abort test", Cancel(1), kContinueFails},
      {"cancel at the last abort test of start", CancelAfterStart(0), kContinueFails},
      // Only the first abort test cancels: the cancel is remembered for the run.
      {"one cancelled abort test", Cancel(1, false), kContinueFails},
      // Start had finished its work.
      {"cancel seen only by continue",
       CancelAfterStart(1),
       {{0, 0, 0, 0, 1, 0}, Records::kFound, 0, 0}},
      {"no input buffer after success",
       Deliver([](Delivery& d, ByteBlock&) { d.inData = nullptr; }), kRefused},
      {"no output buffer after success",
       Deliver([](Delivery& d, ByteBlock&) { d.outData = nullptr; }), kRefused},
      {"input rectangle emptied", Bottom(0), kRefused},
      {"input rectangle reversed", Bottom(-5), kRefused},
      {"rows one byte short", RowBytes(kColumns * 3 - 1), kRefused},
      {"bottom-up rows one byte short", RowBytes(-(kColumns * 3 - 1)), kRefused},
      {"two planes for RGB", [](Host& h) { h.Doc().planes = 2; }, kRefused},
      {"no planes at all", [](Host& h) { h.Doc().planes = 0; }, kContinueFails},
      {"image mode 7", [](Host& h) { h.Doc().imageMode = 7; }, kRefused},
      {"image mode 12", [](Host& h) { h.Doc().imageMode = 12; }, kRefused},
      {"image mode -1", [](Host& h) { h.Doc().imageMode = -1; }, kRefused},
      {"frame 40000 wide", Huge({0, -20000, kRows, 20000}), kRefused},
      {"frame 40000 tall", Huge({-20000, 0, 20000, kColumns}), kRefused},
      {"output laid out unlike the input", [](Host& h) { h.outputLayout.columnPadding = 1; },
       kRefused},
  };
  const std::vector<uint8_t> old(18, 7);
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.what);
    auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(kColumns, kRows, 4.0)));
    row.setUp(*host);
    host->Doc().Store().Add(E2E::kRecordType, old);
    const Standin::RunReport report = host->Run(row.plan);
    EXPECT_EQ(report.results, row.outcome.results);
    const auto records = host->Records(E2E::kRecordType);
    switch (row.outcome.records) {
      case Records::kNone:
        EXPECT_TRUE(records.empty());
        break;
      case Records::kOld:
        EXPECT_EQ(records, (std::vector<std::vector<uint8_t>>{old}));
        break;
      case Records::kFailure:
        EXPECT_EQ(RecordValues(*host),
                  (std::vector<std::array<int16_t, 9>>{FailureRecord(kRows, kColumns)}));
        break;
      case Records::kFound:
        ASSERT_EQ(RecordValues(*host).size(), 1U);
        EXPECT_EQ(RecordValues(*host)[0][8], 255);
        break;
    }
    EXPECT_EQ(host->LastDescriptor() ? host->LastDescriptor()->Keys().size() : 0, row.outcome.keys);
    EXPECT_EQ(TakeAlerts().size(), row.outcome.alerts);
    ExpectClean(*host);
  }
}

TEST_F(FaultTable, MissingProceduresAreDoneWithoutOrAnsweredWithACode) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(kColumns, kRows, 4.0)));
  for (Proc proc : {Proc::kAbort, Proc::kProgress, Proc::kAdvanceState, Proc::kHandleNew,
                    Proc::kHandleDispose, Proc::kHandleLock, Proc::kHandleUnlock,
                    Proc::kRecordCount, Proc::kRecordGet, Proc::kRecordDelete, Proc::kRecordAdd,
                    Proc::kPropertyGet, Proc::kDescriptorOpen, Proc::kDescriptorClose,
                    Proc::kDescriptorPutInteger, Proc::kDescriptorPutFloat, Proc::kSuiteAcquire}) {
    SCOPED_TRACE(Standin::ProcName(proc));
    host->Faults().Remove(proc);
    Standin::RunReport report = host->Run({.stopOnFailure = false});
    EXPECT_TRUE(std::all_of(report.results.begin(), report.results.end(),
                            [](int16_t result) { return result == 0 || result == 1; }));
    EXPECT_LE(host->Records(E2E::kRecordType).size(), 1u);
    if (proc == Proc::kDescriptorClose) {
      // The write pass opens before it can know that the token cannot be
      // closed; the token is the broken host's own loss.
      EXPECT_EQ(host->Problems().Text(), "1 descriptor write token(s) opened and never closed\n");
    } else {
      ExpectClean(*host);
    }
    host->Faults().Restore(proc);
    host->Problems().Clear();
  }
}

TEST_F(FaultTable, MissingOrEmptyTablesAreDoneWithout) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(kColumns, kRows, 4.0)));
  for (Table table : {Table::kHandle, Table::kDataRecord, Table::kProperty, Table::kBuffer,
                      Table::kDescriptorWrite, Table::kDescriptorParameters, Table::kBasicSuite,
                      Table::kPlatformData}) {
    for (bool absent : {true, false}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(table)) + (absent ? " absent" : " empty"));
      host->Faults().SetTable(table, {.absent = absent, .count = int16_t{0}});
      EXPECT_EQ(host->Run().results, (std::array<int16_t, 6>{}));
      ExpectClean(*host);
      host->Faults().SetTable(table, {});
    }
  }
}

}  // namespace
