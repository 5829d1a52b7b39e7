// fringe: the command-line program.
#include <signal.h>

#include <cstdio>
#include <exception>

#include <vips/vips8>

#include "app/fringe/batch.h"
#include "app/fringe/cli.h"
#include "app/fringe/exit_codes.h"
#include "app/fringe/merge.h"
#include "app/fringe/page_counter.h"
#include "app/fringe/worker.h"
#include "app/pages/loader_policy.h"
#include "app/review/from_results.h"
#include "app/review/review_command.h"

namespace {

void SetUpVips(const char* argv0, bool worker) {
  if (VIPS_INIT(argv0) != 0) {
    std::fprintf(stderr, "fringe: cannot start libvips\n");
    std::exit(Tool::kExitInternal);
  }
  // Decoders report through libvips' error buffer, which fringe turns into
  // one error line per file; their warnings would only repeat it.
  g_log_set_handler(
      "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
      nullptr);
  // Loaders that libvips itself does not trust with hostile files stay off,
  // but for the few fringe vetted (loader_policy.h).
  vips_block_untrusted_set(TRUE);
  Tool::AllowVettedLoaders();
  // Each page is decoded once and used at once: caching would only hold memory.
  vips_cache_set_max(0);
  vips_cache_set_max_mem(0);
  vips_cache_set_max_files(0);
  // Parallel batches already use every core through worker processes.
  if (worker) vips_concurrency_set(1);
}

}  // namespace

int main(int argc, char** argv) {
  // A worker that dies shows as the end of its pipe, not as a signal here.
  ::signal(SIGPIPE, SIG_IGN);
  const bool worker = argc == 2 && std::string(argv[1]) == Tool::kWorkerCommand;
  const bool counter = argc == 2 && std::string(argv[1]) == Tool::kPageCounterCommand;
  int rc = Tool::kExitInternal;
  try {
    if (worker || counter) {
      SetUpVips(argv[0], true);
      rc = worker ? Tool::RunWorker() : Tool::RunPageCounter();
    } else {
      int parseExit = 0;
      const auto options = Tool::ParseCommandLine(argc, argv, parseExit);
      if (!options) return parseExit;
      if (options->command == "merge") return Tool::RunMerge(options->inputs);
      SetUpVips(argv[0], false);
      if (options->command == "review") {
        rc = Tool::RunReview(*options);
      } else if (!options->fromResults.empty()) {
        rc = Tool::RunFromResults(*options);
      } else {
        rc = Tool::RunBatch(*options);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fringe: internal error: %s\n", e.what());
    rc = Tool::kExitInternal;
  }
  vips_shutdown();
  return rc;
}
