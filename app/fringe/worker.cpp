// The worker loop.
#include "app/fringe/worker.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "app/fringe/exit_codes.h"
#include "app/fringe/interrupt.h"
#include "app/fringe/page_processor.h"
#include "app/fringe/photo_detector.h"
#include "app/fringe/worker_protocol.h"
#include "pageanalysis/side_by_side.h"

namespace Tool {

int RunWorker() {
  // A file half written when the batch is stopped is removed on the way out.
  CatchInterrupts(false);
  // A coordinator killed outright cannot stop its workers, and one busy in a
  // module that never returns would run on alone: a worker ends with the
  // coordinator (whose main thread starts every worker).
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::string line;
  if (!std::getline(std::cin, line)) return kExitInternal;
  std::string modulePath;
  PageSettings settings;
  std::unique_ptr<PhotoDetector> detector;
  std::unique_ptr<PageProcessor> processor;
  try {
    int coordinator = 0;
    unsigned pageThreads = 1;
    ParseSetupLine(line, modulePath, settings, coordinator, pageThreads);
    // A coordinator gone before the death signal was set sends no signal.
    if (::getppid() != coordinator) return kExitInternal;
    PageAnalysis::SetPageThreads(pageThreads);
    detector = std::make_unique<PhotoDetector>(modulePath);
    processor = std::make_unique<PageProcessor>(*detector, settings);
  } catch (const std::exception& e) {
    std::cout << FatalLine(e.what()) << std::endl;
    return kExitInternal;
  }
  while (std::getline(std::cin, line)) {
    size_t id = 0;
    PageTask task;
    try {
      std::tie(id, task) = ParseJobLine(line);
    } catch (const std::exception& e) {
      std::cout << FatalLine(std::string("bad job line: ") + e.what()) << std::endl;
      return kExitInternal;
    }
    // endl flushes: the coordinator waits for each reply.
    std::cout << ReplyLine(id, processor->Process(task)) << std::endl;
  }
  return kExitOk;
}

}  // namespace Tool
