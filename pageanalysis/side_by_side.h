// Work shared out over the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

namespace PageAnalysis {

// Calls fn(0) ... fn(count - 1), each index once, on up to as many threads as
// the machine has cores, in no set order; returns when all are done. The
// first exception one of them throws is thrown here once all have stopped.
void SideBySide(size_t count, const std::function<void(size_t)>& fn);

}  // namespace PageAnalysis
