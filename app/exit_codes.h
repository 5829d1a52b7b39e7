// The exit codes of fringe, fringe-accuracy and fringe-runner: one table for the three, so a
// script reads every program's outcome the same way (documented in docs/json.md).
#pragma once

namespace App {

enum ExitCode : int {
  kExitOk = 0,                    // as expected: every page had a photo, every run passed
  kExitNoPhoto = 1,               // fringe: at least one page had no photo (nothing worse)
  kExitRunFailed = kExitNoPhoto,  // fringe-runner: a run failed or results differ
  kExitBadInput = 2,              // an input could not be read, decoded or was refused
  kExitUsage = 64,                // the command line was wrong
  kExitInternal = 70,             // the module could not be loaded or run, or a worker died
  kExitCannotWrite = 73,          // an output file could not be written
  kExitInterrupted = 130,         // stopped by SIGINT (Ctrl-C): 128 + 2
  kExitTerminated = 143           // stopped by SIGTERM: 128 + 15
};

}  // namespace App
