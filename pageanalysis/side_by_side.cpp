// Threads that take the next index until none is left.
#include "pageanalysis/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace PageAnalysis {

namespace {

std::atomic<unsigned> pageThreads{0};  // 0: every core of the process

}  // namespace

unsigned ProcessCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::max(1U, std::thread::hardware_concurrency());
}

unsigned PageThreads() {
  const unsigned set = pageThreads;
  return set > 0 ? set : ProcessCores();
}

void SetPageThreads(unsigned threads) {
  pageThreads = std::max(1U, threads);
}

void SideBySide(size_t count, const std::function<void(size_t)>& fn) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  const auto work = [&] {
    for (size_t n = next++; n < count && !failed; n = next++) {
      try {
        fn(n);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(errorLock);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  const size_t threads = PageThreads();
  std::vector<std::thread> helpers;
  for (size_t k = 1; k < std::min(threads, count); ++k) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: fewer share the work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (error) std::rethrow_exception(error);
}

void RowBandsSideBySide(int32_t rows, const std::function<void(int32_t, int32_t)>& band) {
  // More bands than cores, so that a core that finishes early takes another.
  constexpr int64_t kBands = 32;
  SideBySide(static_cast<size_t>(kBands), [&](size_t k) {
    const auto n = static_cast<int64_t>(k);
    const auto first = static_cast<int32_t>(rows * n / kBands);
    const auto last = static_cast<int32_t>(rows * (n + 1) / kBands);
    if (first < last) band(first, last);
  });
}

}  // namespace PageAnalysis
