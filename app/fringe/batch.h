// Running fringe over every page it was given: expanding folders, skipping
// pages the results file already holds, processing in this process or in
// worker processes, reporting each page in input order, and the exit code.
#pragma once

#include "app/fringe/options.h"

namespace Tool {

int RunBatch(const Options& options);

}  // namespace Tool
