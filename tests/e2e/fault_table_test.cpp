// One table of host faults during a whole run: each row sets up a host that
// fails, raises or answers garbage at one point, and states what the host must
// see after every selector in host order: the result words, the 'fRNG' records,
// the descriptor, the alerts; and that no handle leaked or was freed twice.
#include <functional>

#include "tests/e2e/e2e_support.h"

namespace {

using E2E::FailureRecord;
using E2E::ModuleTest;
using E2E::RecordValues;
using Standin::Proc;

enum class Records {
  kNone,     // no 'fRNG' record at all
  kOld,      // only the record the document held before the run
  kFailure,  // the whole-document failure record
  kFound,    // one record with confidence 255
};

struct FaultRow {
  const char* what;
  std::function<void(Standin::Host&)> setUp;
  bool stopOnFailure;
  std::array<int16_t, 6> results;  // about, parameters, prepare, start, continue, finish
  Records records;
  bool descriptor;
  size_t alerts;
};

constexpr int16_t kRows = 300, kColumns = 400;

using FaultTable = ModuleTest;

TEST_F(FaultTable, EachHostFaultEndsAsTheHostMustSeeIt) {
  const std::vector<uint8_t> old(18, 7);
  const std::vector<FaultRow> rows = {
      {"nothing wrong", [](Standin::Host&) {}, true, {0, 0, 0, 0, 0, 0}, Records::kFound, true, 0},
      // The host's error stays with the object: continue answers 1, finish writes nothing.
      {"advance state fails with -43",
       [](Standin::Host& h) { h.Faults().FailAt(Proc::kAdvanceState, 1, 1, -43); },
       false,
       {0, 0, 0, 0, 1, 0},
       Records::kFailure,
       false,
       0},
      // The old records go first; the new one's handle cannot be had. A host code is no alert.
      {"no handle for the record",
       [](Standin::Host& h) { h.Faults().FailAt(Proc::kHandleNew, 1); },
       false,
       {0, 0, 0, -108, 0, 0},
       Records::kNone,
       false,
       0},
      {"the record add refused with -34",
       [](Standin::Host& h) { h.Faults().FailAt(Proc::kRecordAdd, 1, 1, -34); },
       true,
       {0, 0, 0, -34, 0, 0},
       Records::kNone,
       false,
       0},
      // A negative count names no records to replace: none is added beside the old one.
      {"the record count answers -109",
       [](Standin::Host& h) { h.Faults().FailAt(Proc::kRecordCount, 1, 1, -109); },
       true,
       {0, 0, 0, -109, 0, 0},
       Records::kOld,
       false,
       0},
      {"the record count answers -1",
       [](Standin::Host& h) { h.Faults().FailAt(Proc::kRecordCount, 1, 1, -1); },
       true,
       {0, 0, 0, -1, 0, 0},
       Records::kOld,
       false,
       0},
      // An exception from a host procedure is shown once and answered with 1.
      {"progress raises",
       [](Standin::Host& h) { h.Faults().RaiseAt(Proc::kProgress, 10); },
       true,
       {0, 0, 0, 1, 0, 0},
       Records::kOld,
       false,
       1},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.what);
    auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(kColumns, kRows, 3.0)));
    host->Doc().Store().Add(E2E::kRecordType, old);
    row.setUp(*host);
    const Standin::RunReport report = host->Run({.stopOnFailure = row.stopOnFailure});
    EXPECT_EQ(report.results, row.results);
    const auto records = host->Records(E2E::kRecordType);
    switch (row.records) {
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
    EXPECT_EQ(host->LastDescriptor().has_value(), row.descriptor);
    EXPECT_EQ(TakeAlerts().size(), row.alerts);
    ExpectClean(*host);
  }
}

}  // namespace
