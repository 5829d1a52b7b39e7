// `fringe review RESULTS`: serves the review page on 127.0.0.1, prints its
// address (with the access token) as the first line on standard output and
// serves until SIGINT or SIGTERM.
#pragma once

#include "app/fringe/options.h"

namespace Tool {

int RunReview(const Options& options);

}  // namespace Tool
