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

class TranslatedAlert : public ModuleTest, public ::testing::WithParamInterface<TranslationRoute> {
 protected:
  void SetUp() override {
    host_ = MakeHost(E2E::PageDocument(E2E::PhotoPage(300, 240, 5.0)));
    dictionary_.Add(kTitle, u"Fehler");
    dictionary_.Add(kDefault, u"Der Vorgang lie\u00DF sich nicht abschlie\u00DFen.");
  }
  // A host callback raising into the module makes start fail with an alert.
  Standin::RunReport FailingRun() {
    host_->Faults().RaiseAt(Proc::kProgress, 10);
    return host_->Run();
  }

  std::unique_ptr<Standin::Host> host_;
  KeyStringDictionary dictionary_;
};

TEST_P(TranslatedAlert, ShowsTheHostsTextsAndAsksOncePerKeyInARun) {
  dictionary_.OfferThrough(host_->Suites(), GetParam());
  EXPECT_EQ(FailingRun().results[Standin::kStart], 1);
  EXPECT_EQ(TakeAlerts(), (std::vector<std::string>{
                              "ALERT\tFehler\tDer Vorgang lie\xC3\x9F sich nicht abschlie\xC3\x9F"
                              "en."}));
  EXPECT_EQ(dictionary_.Lookups(), 2);
  EXPECT_EQ(dictionary_.LiveObjects(), 0);
  ExpectClean(*host_);

  // A new run starts with an empty cache and asks again.
  EXPECT_EQ(FailingRun().results[Standin::kStart], 1);
  EXPECT_EQ(TakeAlerts().size(), 1U);
  EXPECT_EQ(dictionary_.Lookups(), 4);
  EXPECT_EQ(dictionary_.LiveObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, TranslatedAlert,
                         ::testing::Values(TranslationRoute::kKeyStringSuites,
                                           TranslationRoute::kUtilities,
                                           TranslationRoute::kSwiftView));

TEST_F(TranslatedAlert, KeysTheHostDoesNotKnowKeepTheirDefaultText) {
  KeyStringDictionary other;
  other.Add("$$$/Some/Other=Key", u"Anders");
  other.OfferThrough(host_->Suites(), TranslationRoute::kKeyStringSuites);
  EXPECT_EQ(FailingRun().results[Standin::kStart], 1);
  EXPECT_EQ(TakeAlerts(),
            (std::vector<std::string>{"ALERT\tError\tThe operation could not be completed."}));
  EXPECT_EQ(other.Lookups(), 2);
}

TEST_F(TranslatedAlert, ASuccessfulRunAsksNothing) {
  dictionary_.OfferThrough(host_->Suites(), TranslationRoute::kUtilities);
  Standin::RunReport report = host_->Run();
  EXPECT_EQ(report.results[Standin::kStart], 0);
  EXPECT_EQ(dictionary_.Lookups(), 0);
  EXPECT_TRUE(TakeAlerts().empty());
  ExpectClean(*host_);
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
