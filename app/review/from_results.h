// `fringe crop --from RESULTS` and `draw --from RESULTS`: the outputs made
// again from the outlines a results file holds, a page's latest correction
// before the detector's answer, without running the detector.
#pragma once

#include "app/fringe/options.h"

namespace Tool {

// Returns the exit code: the most serious of the pages'.
int RunFromResults(const Options& options);

}  // namespace Tool
