// Work shared out over the machine's cores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace PageAnalysis {

// The cores this process may run on (its affinity where the system tells it),
// at least 1.
unsigned ProcessCores();

// The threads one page's work may use: all the process's cores, unless told
// otherwise (worker processes sharing the cores take their share). At least 1.
unsigned PageThreads();
void SetPageThreads(unsigned threads);

// Calls fn(0) ... fn(count - 1), each index once, on up to PageThreads()
// threads, in no set order; returns when all are done. The first exception
// one of them throws is thrown here once all have stopped.
void SideBySide(size_t count, const std::function<void(size_t)>& fn);

// Rows 0 ... rows - 1 in bands side by side: band(first, last) for each band
// of rows [first, last), the bands together covering every row once.
void RowBandsSideBySide(int32_t rows, const std::function<void(int32_t, int32_t)>& band);

}  // namespace PageAnalysis
