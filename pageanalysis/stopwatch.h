// Seconds elapsed, for the stage times a run reports.
#pragma once

#include <chrono>

namespace PageAnalysis {

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace PageAnalysis
