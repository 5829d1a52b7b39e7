// fringe merge: joins the results files of several runs (the shards of one
// batch, or an interrupted run and its resumption) into one, a line per page.
#pragma once

#include <string>
#include <vector>

namespace Tool {

// Writes the merged lines to standard output, sorted by file. For a page
// recorded more than once the last line wins, except that an internal
// failure never replaces a finished page. Returns the exit code.
int RunMerge(const std::vector<std::string>& files);

}  // namespace Tool
