// One soak run from its seed, and the checks on it.
#include "tests/soak/soak_run.h"

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "standin/host.h"
#include "standin/key_string_dictionary.h"
#include "synth/page_generator.h"

namespace Soak {

namespace {

using Standin::Proc;

// Each run may leave at most one record of this type; see the checks at the end of SoakRun.
constexpr uint32_t kRecordType = 0x66524E47;  // 'fRNG'

// The SplitMix64 finalizer: its xor-shift and multiply steps spread every input bit over the
// output. Note that Mix(0) is 0.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Procedures through which the module gives memory back: while one of them
// fails, what it holds cannot be returned, which is the host's doing.
bool GivesBack(Proc proc) {
  // A fault on any of these procedures excuses leaks, since the module then has no way to return
  // what it holds.
  return proc == Proc::HandleDispose || proc == Proc::HandleUnlock || proc == Proc::BufferFree ||
         proc == Proc::BufferUnlock || proc == Proc::SuiteBufferDispose ||
         proc == Proc::SuiteRelease || proc == Proc::DescriptorClose || proc == Proc::RecordDelete;
}

// Host problem texts that report memory or objects not given back, matched by the prefix "leaked "
// or by one of three phrases.
bool IsLeak(const std::string& problem) {
  return problem.rfind("leaked ", 0) == 0 ||
         problem.find("opened and never closed") != std::string::npos ||
         problem.find("never disposed") != std::string::npos ||
         problem.find("never freed") != std::string::npos;
}

// The faults of one run and what they excuse.
struct FaultSet {
  // Starts with 0 and 1 plus four host codes; AddFault adds each injected error, so a selector may
  // pass that error on.
  std::set<int32_t> codes{0, 1, -50, -108, -109, -128};  // results the host may see
  bool leaksExcused = false;                             // memory cannot be given back
  bool closeMissing = false;                             // a descriptor token cannot be closed
  bool suitesExcused = false;                            // suites cannot be released
  // A description of the faults, appended to outcome.what.
  std::string text;
};

// One time in twenty the page is tiny, 1 to 30 pixels on each side; otherwise it is 27 to 360.
// Noise runs from 0.0 to 6.0 in steps of 0.1.
Synth::PageRecipe RandomPage(Rng& rng) {
  Synth::PageRecipe recipe;
  // Mostly pages the analysis works through, now and then one too small for it.
  const bool tiny = rng.Chance(5);
  recipe.width = tiny ? rng.Range(1, 30) : rng.Range(27, 360);
  recipe.height = tiny ? rng.Range(1, 30) : rng.Range(27, 360);
  recipe.color = rng.Chance(60);
  recipe.alpha = rng.Chance(15);
  recipe.lidShadow = rng.Chance(20);
  recipe.noise = rng.Range(0, 60) / 10.0;
  recipe.seed = static_cast<uint32_t>(rng.Next());
  // A photo needs both sides at least 20, so tiny pages of 20 to 30 pixels can still get one. Its
  // fields are fractions of the page size plus a value from -40.0 to 40.0 in steps of 0.1.
  if (recipe.width >= 20 && recipe.height >= 20 && rng.Chance(85)) {
    const double w = recipe.width, h = recipe.height;
    recipe.photo = Synth::PhotoRecipe{w * rng.Range(30, 70) / 100.0, h * rng.Range(30, 70) / 100.0,
                                      w * rng.Range(20, 60) / 100.0, h * rng.Range(20, 60) / 100.0,
                                      rng.Range(-400, 400) / 10.0};
  }
  return recipe;
}

Standin::Document MakeDocument(const Synth::PageRecipe& recipe) {
  Synth::Page page = Synth::GeneratePage(recipe);
  // Three channels for colour and one for gray, with the alpha flag passed on as it stands.
  Standin::Document doc(page.width, page.height, recipe.color ? 3 : 1, recipe.alpha);
  // Rows are packed with no padding: width times channels bytes each.
  const auto rowBytes = static_cast<std::ptrdiff_t>(page.width) * page.channels;
  doc.SetPixels(std::move(page.pixels), rowBytes);
  return doc;
}

// Picks a random procedure and one of six cases. Cases 1 and 2 both inject a failure, so a failure
// comes up twice as often as each other kind. Each case records in faults what it excuses.
void AddFault(Rng& rng, Standin::Host& host, FaultSet& faults) {
  const auto proc = static_cast<Proc>(rng.Range(0, Standin::kProcCount - 1));
  const std::string name = Standin::ProcName(proc);
  switch (rng.Range(0, 5)) {
    case 0: {
      // Cancels at host call 1 to 600; the "+" in the text marks a sticky cancel.
      const int32_t at = rng.Range(1, 600);
      const bool sticky = rng.Chance(50);
      host.CancelAt(at, sticky);
      faults.text += " cancel@" + std::to_string(at) + (sticky ? "+" : "");
      break;
    }
    case 1:
    case 2: {
      // -108 appears twice, so it is drawn twice as often. -9999 and 5 lie outside the default
      // codes and pass the selector check only because they are inserted below.
      static constexpr int32_t kCodes[] = {-108, -108, -1, -50, -109, -128, -9999, 5};
      const int32_t error = kCodes[rng.Range(0, 7)];
      const int32_t at = rng.Range(1, 40);
      const int32_t times = rng.Chance(50) ? -1 : rng.Range(1, 3);
      host.Faults().FailAt(proc, at, times, error);
      faults.codes.insert(error);
      faults.leaksExcused = faults.leaksExcused || GivesBack(proc);
      faults.closeMissing = faults.closeMissing || proc == Proc::DescriptorClose;
      faults.suitesExcused = faults.suitesExcused || proc == Proc::SuiteRelease;
      faults.text += " fail(" + name + "@" + std::to_string(at) + "x" + std::to_string(times) +
                     "=" + std::to_string(error) + ")";
      break;
    }
    case 3:
      // A removed procedure can no longer close descriptors or release suites, so those checks are
      // excused too.
      host.Faults().Remove(proc);
      faults.closeMissing = faults.closeMissing || proc == Proc::DescriptorClose;
      faults.suitesExcused = faults.suitesExcused || proc == Proc::SuiteRelease;
      faults.text += " remove(" + name + ")";
      break;
    case 4: {
      // A host procedure that throws through the module: every unwinding path
      // is guarded, but not every one gives back the host memory it holds.
      // Suites are given back all the same, when the object goes.
      const int32_t at = rng.Range(1, 60);
      host.Faults().RaiseAt(proc, at);
      faults.leaksExcused = true;
      faults.closeMissing = true;
      faults.suitesExcused = faults.suitesExcused || proc == Proc::SuiteRelease;
      faults.text += " raise(" + name + "@" + std::to_string(at) + ")";
      break;
    }
    default: {
      // The table is either made absent or given a count from 0 to 8.
      const auto table = static_cast<Standin::Table>(rng.Range(0, Standin::kTableCount - 1));
      Standin::TableShape shape;
      shape.absent = rng.Chance(50);
      if (!shape.absent) shape.count = static_cast<int16_t>(rng.Range(0, 8));
      host.Faults().SetTable(table, shape);
      faults.closeMissing = faults.closeMissing || table == Standin::Table::DescriptorWrite;
      faults.suitesExcused = faults.suitesExcused || table == Standin::Table::BasicSuite;
      faults.text += " table" + std::to_string(static_cast<int>(table)) +
                     (shape.absent ? "(absent)" : "(count " + std::to_string(*shape.count) + ")");
      break;
    }
  }
}

// Four times in five the layout keeps its defaults; otherwise rows get 0 to 9 bytes of padding and
// columns 0 to 2, and the rows may be bottom-up.
void ShapeLayout(Rng& rng, Standin::BufferLayout& layout) {
  if (!rng.Chance(20)) return;
  layout.rowPadding = rng.Range(0, 9);
  layout.columnPadding = rng.Range(0, 2);
  layout.bottomUp = rng.Chance(50);
}

// Every host problem is a failure, except for leaks in three cases: the run is not in host order,
// the faults excuse leaks, or the leak is only the descriptor write token while closing was made
// impossible. Excused leaks are counted in tally.excusedLeaks.
std::string CheckProblems(const Standin::Host& host, const FaultSet& faults, bool hostOrder,
                          Tally& tally) {
  std::string failure;
  for (const std::string& problem : host.Problems().All()) {
    if (IsLeak(problem)) {
      const bool tokenOnly = problem.find("descriptor write token") != std::string::npos;
      if (!hostOrder || faults.leaksExcused || (tokenOnly && faults.closeMissing)) {
        ++tally.excusedLeaks;
        continue;
      }
    }
    failure += "host saw: " + problem + "\n";
  }
  return failure;
}

// A run in host order whose first continue meets an abort test that raises,
// after everything before it went as the faults let it.
Standin::RunReport RunWithRaisingContinue(Standin::Host& host, const Standin::RunPlan& plan) {
  // Follows the plan up to the first continue only. send records each call and its result, and
  // returns whether to go on: on success, or always when stopOnFailure is off.
  Standin::RunReport report;
  host.BeginRun();
  auto send = [&](int16_t selector) {
    report.called[static_cast<size_t>(selector)] = true;
    report.results[static_cast<size_t>(selector)] = host.Call(selector);
    return report.results[static_cast<size_t>(selector)] == 0 || !plan.stopOnFailure;
  };
  bool going = !plan.parameters || send(Standin::kParameters);
  going = going && send(Standin::kPrepare) && send(Standin::kStart);
  if (going) {
    // The raise is armed only just before continue, so the selectors before it meet none of it.
    host.Faults().RaiseAt(Proc::Abort, 1);
    going = send(Standin::kContinue);
  }
  // Finish is sent only if continue let the run go on; otherwise the run is left mid-way for
  // CheckRunEnd to judge.
  if (going) send(Standin::kFinish);
  host.CheckRunEnd();
  return report;
}

}  // namespace

uint64_t Rng::Next() {
  // SplitMix64: the state advances by the golden-ratio constant and is then mixed.
  state_ += 0x9E3779B97F4A7C15ull;
  return Mix(state_);
}

int32_t Rng::Range(int32_t low, int32_t high) {
  // The span is computed in 64 bits and is inclusive: Range(-400, 400) gives 801 without
  // overflowing int32.
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(high) - low + 1);
  return static_cast<int32_t>(low + static_cast<int64_t>(Next() % span));
}

uint64_t RunSeed(uint64_t base, int64_t index) {
  // Adding 1 keeps index 0 away from Mix(0) = 0, which would make run 0's seed simply Mix(base).
  return Mix(base ^ Mix(static_cast<uint64_t>(index) + 1));
}

// All draws come from one Rng in a fixed order: page, translation, both layouts, faults, plan,
// raising continue. The same seed therefore replays the same run, and reordering any draw changes
// what every seed means.
RunOutcome SoakRun(Standin::Module& module, uint64_t seed, Tally& tally) {
  RunOutcome outcome;
  Rng rng(seed);
  const Synth::PageRecipe recipe = RandomPage(rng);
  outcome.what = std::to_string(recipe.width) + "x" + std::to_string(recipe.height) +
                 (recipe.color ? " rgb" : " gray") + (recipe.alpha ? "+alpha" : "") +
                 (recipe.photo ? " photo" : " blank");

  // The dictionary outlives the host that offers it.
  Standin::KeyStringDictionary dictionary;
  dictionary.Add("$$$/Vireo/Reporter/Title=Error", u"Fehler");
  Standin::Host host(module, MakeDocument(recipe));
  const bool translating = rng.Chance(50);
  if (translating)
    dictionary.OfferThrough(host.Suites(), Standin::TranslationRoute::KeyStringSuites);
  ShapeLayout(rng, host.inputLayout);
  ShapeLayout(rng, host.outputLayout);

  FaultSet faults;
  // Three runs in ten have no faults; the rest get one to three.
  const int faultCount = rng.Chance(30) ? 0 : rng.Range(1, 3);
  for (int i = 0; i < faultCount; ++i) AddFault(rng, host, faults);
  outcome.what += faults.text.empty() ? " no faults" : faults.text;

  Standin::RunPlan plan;
  plan.parameters = rng.Chance(80);
  plan.continues = rng.Range(0, 2);
  plan.stopOnFailure = rng.Chance(90);
  outcome.what += " continues " + std::to_string(plan.continues) +
                  (plan.stopOnFailure ? "" : " no-stop") + (translating ? " translating" : "");

  // One run in ten raises at its first continue, which always excuses leaks.
  const bool raisingContinue = rng.Chance(10);
  if (raisingContinue) {
    outcome.what += " raising continue";
    faults.leaksExcused = true;
  }
  const Standin::RunReport report =
      raisingContinue ? RunWithRaisingContinue(host, plan) : host.Run(plan);
  ++tally.runs;
  if (faultCount > 0) ++tally.faulted;
  tally.handlesMade += static_cast<int64_t>(host.Handles().Created());

  std::string& failure = outcome.failure;
  bool anyFailed = false;
  // Each selector that was called must answer with a code in faults.codes.
  for (size_t s = 0; s < report.results.size(); ++s) {
    if (!report.called[s]) continue;
    anyFailed = anyFailed || report.results[s] != 0;
    if (faults.codes.count(report.results[s]) == 0) {
      failure += "selector " + std::to_string(s) + " answered " +
                 std::to_string(report.results[s]) + ", neither 0, 1 nor a host code\n";
    }
  }
  if (anyFailed) ++tally.failedRuns;
  // A survivor is a run whose continue failed and that got no finish.
  if (report.called[Standin::kContinue] && report.results[Standin::kContinue] != 0 &&
      !report.called[Standin::kFinish]) {
    ++tally.survivors;
  }
  failure += CheckProblems(host, faults, plan.stopOnFailure, tally);

  const auto records = host.Records(kRecordType);
  if (records.size() > 1) failure += std::to_string(records.size()) + " 'fRNG' records\n";
  // A single record of 18 bytes with 255 at byte 16 is counted in tally.photos.
  if (records.size() == 1 && records[0].size() == 18 && records[0][16] == 255) ++tally.photos;

  // Suite acquisitions must balance releases, checked only when suites were offered and no fault
  // excuses them.
  if (translating && !faults.suitesExcused) {
    for (const char* name : {"HS KeyString Suite", "HS KeyString Dictionary Suite"}) {
      const Standin::SuiteUse use = host.Suites().Use(name, 1);
      if (use.acquired != use.released) {
        failure += std::string(name) + " acquired " + std::to_string(use.acquired) +
                   " times, released " + std::to_string(use.released) + "\n";
      }
    }
  }
  if (!faults.suitesExcused && dictionary.LiveObjects() != 0) {
    failure += std::to_string(dictionary.LiveObjects()) + " translated strings never released\n";
  }
  return outcome;
}

// A fresh host on a 27 x 27 gray document begins a run and sends only finish. The module must
// answer 0, and the host must see no problem.
std::string EndRunInProgress(Standin::Module& module) {
  Standin::Host host(module, Standin::Document(27, 27, 1));
  host.BeginRun();
  const int16_t result = host.Call(Standin::kFinish);
  std::string failure;
  if (result != 0) failure += "the closing finish answered " + std::to_string(result) + "\n";
  for (const std::string& problem : host.Problems().All()) failure += "host saw: " + problem + "\n";
  return failure;
}

}  // namespace Soak
