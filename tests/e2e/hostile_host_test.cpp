// A broken or hostile host: what the module can check it checks, and answers
// with the whole-document failure record instead of reading memory it was not
// given. Every case must run clean under the sanitizers too.
#include <algorithm>
#include <functional>

#include "tests/e2e/e2e_support.h"

namespace {

using E2E::FailureRecord;
using E2E::ModuleTest;
using E2E::RecordValues;
using Standin::ByteBlock;
using Standin::Delivery;
using Standin::Proc;
using Standin::Table;

constexpr int kWidth = 320, kHeight = 240;

class HostileHost : public ModuleTest {
 protected:
  void SetUp() override { host_ = MakeHost(E2E::PageDocument(E2E::PhotoPage(kWidth, kHeight, 4))); }

  // Runs every selector; expects start to answer 0, the failure record of the
  // document as announced, and nothing amiss on the host's side.
  void ExpectFailureRecord(int16_t rows = kHeight, int16_t columns = kWidth) {
    Standin::RunReport report = host_->Run({.stopOnFailure = false});
    EXPECT_EQ(report.results[Standin::kStart], 0);
    EXPECT_EQ(RecordValues(*host_),
              (std::vector<std::array<int16_t, 9>>{FailureRecord(rows, columns)}));
    ExpectClean(*host_);
  }

  std::unique_ptr<Standin::Host> host_;
};

// Each row: a host that lies about the frame it delivers or the document it
// announces. Every one ends with start answering 0, the failure record of the
// document, and nothing amiss on the host's side.
struct Lie {
  const char* what;
  std::function<void(Standin::Host&)> setUp;
};

TEST_F(HostileHost, LiesAboutTheFrameGiveTheFailureRecord) {
  // The host claims success for an enormous frame but hands over this small buffer.
  static std::vector<uint8_t> small(4096, 128);
  const auto deliver = [](Standin::Host& host, int16_t rowBytes) {
    host.deliveryHook = [rowBytes](Delivery& d, ByteBlock&) { d.inRowBytes = rowBytes; };
  };
  const auto huge = [](Standin::Host& host, std::array<int32_t, 4> rect) {
    host.Doc().filterRect = rect;
    host.deliveryHook = [](Delivery& d, ByteBlock&) {
      d.result = 0;
      d.inData = d.outData = small.data();
      d.inRowBytes = d.outRowBytes = d.inColumnBytes = d.outColumnBytes = 3;
    };
  };
  const auto bottom = [](Standin::Host& host, int16_t value) {
    // The input rectangle's bottom, rewritten after delivery.
    host.deliveryHook = [value](Delivery&, ByteBlock& record) {
      record.Put<int16_t>(64 + 4, value);
    };
  };
  const std::vector<Lie> lies = {
      {"no input buffer after success",
       [](Standin::Host& h) {
         h.deliveryHook = [](Delivery& d, ByteBlock&) { d.inData = nullptr; };
       }},
      {"no output buffer after success",
       [](Standin::Host& h) {
         h.deliveryHook = [](Delivery& d, ByteBlock&) { d.outData = nullptr; };
       }},
      {"input rectangle emptied", [&](Standin::Host& h) { bottom(h, 0); }},
      {"input rectangle reversed", [&](Standin::Host& h) { bottom(h, -5); }},
      {"rows one byte short", [&](Standin::Host& h) { deliver(h, kWidth * 3 - 1); }},
      {"bottom-up rows one byte short", [&](Standin::Host& h) { deliver(h, -(kWidth * 3 - 1)); }},
      {"two planes for RGB", [](Standin::Host& h) { h.Doc().planes = 2; }},
      {"no planes at all", [](Standin::Host& h) { h.Doc().planes = 0; }},
      {"image mode 7", [](Standin::Host& h) { h.Doc().imageMode = 7; }},
      {"image mode 12", [](Standin::Host& h) { h.Doc().imageMode = 12; }},
      {"image mode -1", [](Standin::Host& h) { h.Doc().imageMode = -1; }},
      {"frame 40000 wide",
       [&](Standin::Host& h) {
         huge(h, {0, -20000, kHeight, 20000});
       }},
      {"frame 40000 tall",
       [&](Standin::Host& h) {
         huge(h, {-20000, 0, 20000, kWidth});
       }},
      {"output laid out unlike the input",
       [](Standin::Host& h) { h.outputLayout.columnPadding = 1; }},
  };
  for (const Lie& lie : lies) {
    host_ = MakeHost(E2E::PageDocument(E2E::PhotoPage(kWidth, kHeight, 4)));
    lie.setUp(*host_);
    SCOPED_TRACE(lie.what);
    ExpectFailureRecord();
  }
}

TEST_F(HostileHost, MissingProceduresAreDoneWithoutOrAnsweredWithACode) {
  const Proc procs[] = {Proc::kAbort,
                        Proc::kProgress,
                        Proc::kAdvanceState,
                        Proc::kHandleNew,
                        Proc::kHandleDispose,
                        Proc::kHandleLock,
                        Proc::kHandleUnlock,
                        Proc::kRecordCount,
                        Proc::kRecordGet,
                        Proc::kRecordDelete,
                        Proc::kRecordAdd,
                        Proc::kPropertyGet,
                        Proc::kDescriptorOpen,
                        Proc::kDescriptorClose,
                        Proc::kDescriptorPutInteger,
                        Proc::kDescriptorPutFloat,
                        Proc::kSuiteAcquire};
  for (Proc proc : procs) {
    host_->Faults().Remove(proc);
    Standin::RunReport report = host_->Run({.stopOnFailure = false});
    for (int16_t result : report.results) {
      EXPECT_TRUE(result <= 1) << Standin::ProcName(proc) << " missing: " << result;
    }
    EXPECT_LE(host_->Records(E2E::kRecordType).size(), 1u) << Standin::ProcName(proc);
    if (proc == Proc::kDescriptorClose) {
      // The write pass opens before it can know that the token cannot be
      // closed; the token is the broken host's own loss.
      EXPECT_EQ(host_->Problems().Text(), "1 descriptor write token(s) opened and never closed\n");
    } else {
      ExpectClean(*host_);
    }
    host_->Faults().Restore(proc);
    host_->Problems().Clear();
  }
}

TEST_F(HostileHost, ADescriptorPutThatThrowsStillClosesItsToken) {
  // The angle is the one float; integers come before and after it.
  for (auto [put, call] :
       {std::pair{Proc::kDescriptorPutInteger, 1}, std::pair{Proc::kDescriptorPutInteger, 2},
        std::pair{Proc::kDescriptorPutFloat, 1}}) {
    {
      host_->Faults().RaiseAt(put, call);
      Standin::RunReport report = host_->Run();
      EXPECT_EQ(std::count(report.results.begin(), report.results.end(), int16_t{1}), 1)
          << Standin::ProcName(put) << " " << call;
      // The incomplete descriptor is not handed over.
      EXPECT_FALSE(host_->LastDescriptor().has_value());
      EXPECT_EQ(host_->Calls(Proc::kDescriptorClose), host_->Calls(Proc::kDescriptorOpen));
      ExpectClean(*host_);
      EXPECT_EQ(TakeAlerts().size(), 1u);
      host_->Faults().Restore(put);
      host_->Faults().ResetCalls();
    }
  }
}

TEST_F(HostileHost, ALockThatThrowsWhilePublishingLosesNoHandle) {
  // The record's handle is the last one locked before it is published.
  host_->Run();
  const int32_t locks = host_->Calls(Proc::kHandleLock);
  ASSERT_GT(locks, 0);
  host_->Faults().ResetCalls();
  host_->Faults().RaiseAt(Proc::kHandleLock, locks);
  host_->Run();
  EXPECT_EQ(host_->Calls(Proc::kHandleDispose), host_->Calls(Proc::kHandleNew));
  ExpectClean(*host_);
  EXPECT_EQ(TakeAlerts().size(), 1u);
}

TEST_F(HostileHost, MissingOrEmptyTablesAreDoneWithout) {
  for (Table table : {Table::kHandle, Table::kDataRecord, Table::kProperty, Table::kBuffer,
                      Table::kDescriptorWrite, Table::kDescriptorParameters, Table::kBasicSuite,
                      Table::kPlatformData}) {
    for (bool absent : {true, false}) {
      host_->Faults().SetTable(table, {.absent = absent, .count = int16_t{0}});
      Standin::RunReport report = host_->Run();
      EXPECT_EQ(report.results, (std::array<int16_t, 6>{}))
          << "table " << static_cast<int>(table) << (absent ? " absent" : " empty");
      ExpectClean(*host_);
      host_->Faults().SetTable(table, {});
    }
  }
}

}  // namespace
