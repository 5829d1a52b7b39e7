// The batch coordinator.
#include "app/fringe/batch.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "app/fringe/exit_codes.h"
#include "app/fringe/input_walk.h"
#include "app/fringe/interrupt.h"
#include "app/fringe/output_dir.h"
#include "app/fringe/page_expansion.h"
#include "app/fringe/page_processor.h"
#include "app/fringe/page_watchdog.h"
#include "app/fringe/photo_detector.h"
#include "app/fringe/progress.h"
#include "app/fringe/report_text.h"
#include "app/fringe/result_json.h"
#include "app/fringe/results_log.h"
#include "app/fringe/run_record.h"
#include "app/fringe/shard.h"
#include "app/fringe/stale_parts.h"
#include "app/fringe/worker_pool.h"
#include "pageanalysis/side_by_side.h"

namespace Tool {

namespace {

void PrintLine(const std::string& line) {
  if (line.empty()) return;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int JobCount(const Options& o) {
  if (o.jobs > 0) return o.jobs;
  return static_cast<int>(PageAnalysis::ProcessCores());
}

// The pages of a batch sorted into those already recorded, those that cannot
// be read as named, and those to process now.
struct BatchPlan {
  BatchCounts counts;
  std::vector<std::optional<PageResult>> results;
  std::vector<bool> silent;  // recorded earlier: nothing printed
  std::vector<PageTask> tasks;
  std::vector<size_t> taskEntry;
  int exitCode = kExitOk;
};

// True when the page's recorded result stands for the current run; says on
// standard error why a recorded page is done again.
bool TrustRecord(const ResultsLog& log, const nlohmann::json& run, const std::string& key,
                 const PageResult& recorded, Progress& progress) {
  const std::string why = RedoReason(log.RunOf(key), run, recorded);
  if (why.empty()) return true;
  progress.Warning(recorded.file + ": processed again: " + why);
  return false;
}

BatchPlan PlanBatch(const std::vector<InputEntry>& entries, const ResultsLog* log,
                    const nlohmann::json& run, Progress& progress) {
  BatchPlan plan;
  plan.results.resize(entries.size());
  plan.silent.assign(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    const InputEntry& e = entries[i];
    if (!e.error.empty()) {
      plan.results[i] = ErrorResult(e.task.display, ErrorKind::kBadInput, e.error);
      plan.exitCode = WorseExit(plan.exitCode, kExitBadInput);
      ++plan.counts.errors;
      progress.Error(e.task.display + ": " + e.error);
      continue;
    }
    if (log) {
      const std::string key = PageKey(AsJsonText(e.task.display), e.task.page);
      const auto found = log->Done().find(key);
      if (found != log->Done().end() && TrustRecord(*log, run, key, found->second, progress)) {
        plan.silent[i] = true;
        ++plan.counts.resumed;
        plan.exitCode = WorseExit(plan.exitCode, ExitCodeOf(found->second));
        continue;
      }
    }
    plan.tasks.push_back(e.task);
    plan.taskEntry.push_back(i);
  }
  if (plan.counts.resumed > 0) {
    progress.Warning(std::to_string(plan.counts.resumed) + " pages skipped: already in the " +
                     "results file, made with these settings, their files in place");
  }
  return plan;
}

// Opens the results file and the output folder up front, so that either
// failing is one error before any page is decoded. Leftover temporary files
// of killed runs are removed on the way.
int OpenSinks(const Options& o, std::unique_ptr<ResultsLog>& log,
              std::unique_ptr<OutputDir>& outDir, Progress& progress) {
  try {
    if (!o.resultsFile.empty()) log = std::make_unique<ResultsLog>(o.resultsFile);
    if (o.page.outputs.outline || o.page.outputs.photo) {
      outDir = std::make_unique<OutputDir>(o.page.outputDir);
      const size_t stale = RemoveStaleParts(o.page.outputDir);
      if (stale > 0) {
        progress.Warning("removed " + std::to_string(stale) +
                         " temporary files an interrupted run left in " + o.page.outputDir);
      }
    }
  } catch (const PageError& e) {
    progress.Error(e.what());
    return ExitCodeFor(e.Kind());
  }
  if (log) {
    for (const std::string& w : log->Warnings()) progress.Warning(w);
    log->SetRun(RunRecord(o));
  }
  return kExitOk;
}

void ReportInterrupt(const Options& o, int signal, size_t done, size_t total, Progress& progress) {
  std::string line = std::string("interrupted by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                     " after " + std::to_string(done) + " of " + std::to_string(total) + " pages";
  line += o.resultsFile.empty()
              ? "; give --results FILE to make a batch resumable"
              : "; run the same command again to go on where it stopped (" + o.resultsFile + ")";
  progress.Warning(line);
}

// Runs the pages in this process (one page) or in worker processes; returns
// the exit code of a failure that stopped them all, kExitOk otherwise.
int RunTasks(const Options& o, const std::vector<PageTask>& tasks,
             const std::function<void(size_t, PageResult)>& done, const int& exitCode,
             Progress& progress) {
  const std::string modulePath = o.modulePath.empty() ? DefaultModulePath() : o.modulePath;
  // One page runs here and ends of the signal; a batch stops and reports.
  CatchInterrupts(tasks.size() > 1);
  try {
    // Loaded here even for parallel runs: a module that cannot be loaded
    // is one clear error rather than one per page.
    PhotoDetector detector(modulePath);
    if (tasks.size() > 1) {
      // Batches run in worker processes even one at a time, so that a page
      // that brings the module down or hangs costs only that page.
      WorkerPool(JobCount(o), modulePath, o.page, o.pageTimeout).Run(tasks, done);
      return kExitOk;
    }
    PageProcessor processor(detector, o.page);
    PageWatchdog watchdog(o.pageTimeout, [&] {
      done(0, ErrorResult(tasks[0].display, ErrorKind::kInternal,
                          "stopped after " + std::to_string(o.pageTimeout) +
                              " s (--page-timeout) while processing this page"));
      std::fflush(nullptr);
      std::_Exit(WorseExit(exitCode, kExitInternal));
    });
    PageResult result = processor.Process(tasks[0]);
    watchdog.Disarm();
    done(0, std::move(result));
  } catch (const PageError& e) {
    progress.Error(e.what());
    return ExitCodeFor(e.Kind());
  }
  return kExitOk;
}

// The pages of this run: files and folders searched, this shard's slice,
// standard input copied to a file, multi-page files opened up.
int CollectPages(const Options& o, std::vector<InputEntry>& entries,
                 std::unique_ptr<StdinInput>& stdinCopy) {
  const bool writesFiles = o.page.outputs.outline || o.page.outputs.photo;
  std::vector<InputEntry> files =
      ShardOf(ExpandInputs(o.inputs, writesFiles ? o.page.outputDir : ""),
              Shard{o.shardIndex, o.shardCount});
  try {
    stdinCopy = std::make_unique<StdinInput>(files);
  } catch (const PageError& e) {
    Progress(stderr, false, false, 0).Error(e.what());
    return ExitCodeFor(e.Kind());
  }
  entries = ExpandPages(files, o.pageTimeout);
  return kExitOk;
}

// Counts a finished page and says on stderr what the user should know of it.
void ReportPage(const Options& o, const PageResult& r, BatchCounts& counts, Progress& progress) {
  if (r.status == PageStatus::kFound) ++counts.found;
  if (r.status == PageStatus::kNotFound) ++counts.notFound;
  if (r.status == PageStatus::kError) {
    ++counts.errors;
    progress.Error(r.file + ": " + r.error);
  }
  if (o.page.photosHint > 0 && r.status != PageStatus::kError &&
      r.photos.size() != static_cast<size_t>(o.page.photosHint))
    progress.Warning(r.file + ": " + std::to_string(r.photos.size()) +
                     " photos found where --photos says " + std::to_string(o.page.photosHint));
  // --edge inner on a print without a white margin crops at the paper's edge: say so.
  if (o.page.pictureEdge && r.status == PageStatus::kFound && r.refined.present &&
      !r.refined.margin)
    progress.Warning(r.file + ": --edge inner: no white margin found; the paper's edge is used");
}

}  // namespace

int RunBatch(const Options& o) {
  std::vector<InputEntry> entries;
  std::unique_ptr<StdinInput> stdinCopy;
  if (const int rc = CollectPages(o, entries, stdinCopy); rc != kExitOk) return rc;
  const bool batch = entries.size() > 1 || o.inputs.size() > 1;
  Progress progress(stderr, batch && !o.quiet, ::isatty(STDERR_FILENO) == 1, 0);
  if (entries.empty() && o.shardCount > 1) {
    progress.Warning("shard " + std::to_string(o.shardIndex) + "/" + std::to_string(o.shardCount) +
                     " holds no pages");
    return kExitOk;
  }
  if (entries.empty()) {
    progress.Error("no image files found");
    return kExitBadInput;
  }

  std::unique_ptr<ResultsLog> log;
  std::unique_ptr<OutputDir> outDir;
  if (const int rc = OpenSinks(o, log, outDir, progress); rc != kExitOk) return rc;
  const nlohmann::json run = RunRecord(o);
  BatchPlan plan = PlanBatch(entries, log.get(), run, progress);
  BatchCounts& counts = plan.counts;
  int& exitCode = plan.exitCode;
  std::vector<std::optional<PageResult>>& results = plan.results;
  const std::vector<PageTask>& tasks = plan.tasks;

  // Page results go to the results file as they finish and to standard
  // output in the order the pages were named.
  size_t nextPrint = 0;
  auto emit = [&]() {
    while (nextPrint < entries.size() && (plan.silent[nextPrint] || results[nextPrint])) {
      if (results[nextPrint]) {
        const PageResult& r = *results[nextPrint];
        PrintLine(o.json ? JsonLine(r) : TextLine(r));
      }
      ++nextPrint;
    }
  };
  emit();

  Progress pageProgress(stderr, batch && !o.quiet, ::isatty(STDERR_FILENO) == 1, tasks.size());
  bool logBroken = false;
  size_t finished = 0;
  auto done = [&](size_t k, PageResult r) {
    const size_t i = plan.taskEntry[k];
    ++finished;
    if (log && !logBroken) {
      try {
        log->Append(r);
      } catch (const PageError& e) {
        logBroken = true;
        pageProgress.Error(e.what());
        exitCode = WorseExit(exitCode, kExitCannotWrite);
      }
    }
    ReportPage(o, r, counts, pageProgress);
    exitCode = WorseExit(exitCode, ExitCodeOf(r));
    pageProgress.PageDone(r);
    results[i] = std::move(r);
    emit();
  };

  if (!tasks.empty()) {
    if (const int rc = RunTasks(o, tasks, done, exitCode, pageProgress); rc != kExitOk) {
      return WorseExit(exitCode, rc);
    }
  }
  if (batch) pageProgress.Summary(counts);
  if (const int signal = InterruptSignal(); signal != 0) {
    ReportInterrupt(o, signal, finished, tasks.size(), pageProgress);
    return ExitCodeForSignal(signal);
  }
  return exitCode;
}

}  // namespace Tool
