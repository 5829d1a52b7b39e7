// Error alerts in the host's language: the module resolves the alert's texts
// through whichever translation route the host offers, asks the host once per
// key in a run, and gives back every translated-string object it was handed;
// and the suites it took for that are given back when a run ends without finish.
#include "standin/key_string_dictionary.h"
#include "tests/e2e/e2e_support.h"

namespace {

using E2E::FailureRecord;
using E2E::ModuleTest;
using E2E::RecordValues;
using Standin::KeyStringDictionary;
using Standin::Proc;
using Standin::TranslationRoute;

const char* const kTitle = "$$$/Vireo/Reporter/Title=Error";
const char* const kDefault = "$$$/Vireo/Reporter/Default=The operation could not be completed.";

// The host's translation offered through a route, knowing the module's keys
// or not, and a run that fails (a host callback raising into the module makes
// start fail with an alert) or succeeds; each row runs twice, and the second
// run starts with an empty cache and asks again.
struct AlertRow {
  TranslationRoute route;
  bool knowsKeys;
  bool failing;
  std::vector<std::string> alerts;  // in each run
  int32_t lookups;                  // in each run: once per key of the alert
};

using TranslatedAlert = ModuleTest;

TEST_F(TranslatedAlert, ShowsTheHostsTextsAndAsksOncePerKeyInARun) {
  const std::string german =
      "ALERT\tFehler\tDer Vorgang lie\xC3\x9F sich nicht abschlie\xC3\x9F"
      "en.";
  const AlertRow rows[] = {
      {TranslationRoute::kKeyStringSuites, true, true, {german}, 2},
      {TranslationRoute::kUtilities, true, true, {german}, 2},
      {TranslationRoute::kSwiftView, true, true, {german}, 2},
      // Keys the host does not know keep their default text.
      {TranslationRoute::kKeyStringSuites,
       false,
       true,
       {"ALERT\tError\tThe operation could not be completed."},
       2},
      {TranslationRoute::kUtilities, true, false, {}, 0},  // a successful run asks nothing
  };
  for (const AlertRow& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.route));
    auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(300, 240, 5.0)));
    KeyStringDictionary dictionary;
    if (row.knowsKeys) {
      dictionary.Add(kTitle, u"Fehler");
      dictionary.Add(kDefault, u"Der Vorgang lie\u00DF sich nicht abschlie\u00DFen.");
    } else {
      dictionary.Add("$$$/Some/Other=Key", u"Anders");
    }
    dictionary.OfferThrough(host->Suites(), row.route);
    for (int32_t run = 1; run <= 2; ++run) {
      if (row.failing) host->Faults().RaiseAt(Proc::kProgress, 10);
      EXPECT_EQ(host->Run().results[Standin::kStart], row.failing ? 1 : 0);
      EXPECT_EQ(TakeAlerts(), row.alerts);
      EXPECT_EQ(dictionary.Lookups(), run * row.lookups);
      EXPECT_EQ(dictionary.LiveObjects(), 0);
      ExpectClean(*host);
    }
  }
}

// A run that a host ends at a failing continue, without finish: the filter
// object lives on into the next run, carrying its code, and that run may come
// from a host whose tables are all new. Nothing taken from the first run's
// record may be called then.
constexpr const char* kSuiteNames[] = {"HS KeyString Suite", "HS KeyString Dictionary Suite"};

class RunWithoutFinish : public ModuleTest {
 protected:
  // A host that translates alerts through the key-string suites, so that an
  // alert makes the module acquire suites through the basic suite.
  std::unique_ptr<Standin::Host> TranslatingHost(uint32_t seed) {
    auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(320, 240, 4.0, seed)));
    dictionary_.OfferThrough(host->Suites(), Standin::TranslationRoute::kKeyStringSuites);
    return host;
  }

  Standin::KeyStringDictionary dictionary_;
};

TEST_F(RunWithoutFinish, AContinueThatRaisesGivesBackItsSuitesBeforeTheHostGoes) {
  auto first = TranslatingHost(1);
  first->Run({.continues = 0});
  const int32_t startAborts = first->AbortCalls();
  ASSERT_GT(startAborts, 0);

  // The abort test of continue raises: an alert, result 1, and a host that
  // stops there without finish.
  first->Faults().RaiseAt(Proc::kAbort, startAborts + 1);
  Standin::RunReport report = first->Run();
  EXPECT_EQ(report.results[Standin::kContinue], 1);
  EXPECT_FALSE(report.called[Standin::kFinish]);
  EXPECT_EQ(TakeAlerts().size(), 1U);
  for (const char* name : kSuiteNames) {
    const Standin::SuiteUse use = first->Suites().Use(name, 1);
    EXPECT_GT(use.acquired, 0) << name;
    EXPECT_EQ(use.released, use.acquired) << name;
  }
  first.reset();  // every table of that host is gone

  // The surviving object serves a new host's run from start to finish,
  // calling only what this host offers.
  auto second = TranslatingHost(2);
  report = second->Run();
  EXPECT_EQ(report.results, (std::array<int16_t, 6>{}));
  EXPECT_EQ(RecordValues(*second).size(), 1U);
  EXPECT_EQ(RecordValues(*second)[0][8], 255);
  EXPECT_TRUE(second->LastDescriptor());
  ExpectClean(*second);

  // An alert in the new host's run acquires from that host, and finish
  // releases there.
  second->Faults().RaiseAt(Proc::kProgress, 5);
  report = second->Run();
  EXPECT_EQ(report.results[Standin::kStart], 1);
  EXPECT_EQ(TakeAlerts().size(), 1U);
  for (const char* name : kSuiteNames) {
    const Standin::SuiteUse use = second->Suites().Use(name, 1);
    EXPECT_GT(use.acquired, 0) << name;
    EXPECT_EQ(use.released, use.acquired) << name;
  }
}

TEST_F(RunWithoutFinish, ACancelledRunsObjectEndsTheNextRunWithTheFailureRecord) {
  auto host = MakeHost(E2E::PageDocument(E2E::PhotoPage(400, 300, 6.0)));
  host->CancelAt(1);
  Standin::RunReport report = host->Run();
  host->Faults().Restore(Proc::kAbort);
  EXPECT_EQ(report.results[Standin::kContinue], 1);
  EXPECT_FALSE(report.called[Standin::kFinish]);

  // The next run reuses that object: no analysis, the failure record, and
  // finish clears the code without writing a descriptor.
  report = host->Run({.continues = 0});
  EXPECT_EQ(report.results, (std::array<int16_t, 6>{}));
  EXPECT_TRUE(host->ProgressCalls().empty());
  EXPECT_EQ(RecordValues(*host), (std::vector<std::array<int16_t, 9>>{FailureRecord(300, 400)}));
  EXPECT_FALSE(host->LastDescriptor());

  host->Run();
  EXPECT_EQ(RecordValues(*host)[0][8], 255);
  EXPECT_TRUE(host->LastDescriptor());
  ExpectClean(*host);
}

}  // namespace
