// The soak: thousands of consecutive inputs through the module fuzz target's
// run and checks, in one loaded module, each input drawn from its own seed;
// at the end, the process's resident memory must have stayed flat.
//
//   fringe-soak [--runs N] [--seed S] [--rss-bound-mib M] [--replay SEED ...]
//
// FRINGE_SOAK_RUNS overrides --runs. A broken check aborts the program after
// it printed the failing seed and the line that replays it.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/soak/resident_memory.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

struct Options {
  int64_t runs = 1000;
  uint64_t seed = 20261206;
  uint64_t rssBoundMiB = 8;
  std::vector<uint64_t> replay;  // seeds run in order instead of a soak
};

// Only the input before can have left the module anything (an object kept
// after a failing continue), so a failure replays with both seeds.
char replayLine[160] = "";

extern "C" void ReportSeed(int) {
  std::fputs(replayLine, stderr);
  std::fflush(stderr);
}

bool ParseNumber(const char* text, uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 0);
  return end != text && *end == '\0';
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    uint64_t value = 0;
    if (arg == "--replay") {
      while (i + 1 < argc && ParseNumber(argv[i + 1], value)) {
        o.replay.push_back(value);
        ++i;
      }
      if (o.replay.empty()) return false;
      continue;
    }
    if (i + 1 >= argc || !ParseNumber(argv[i + 1], value)) return false;
    ++i;
    if (arg == "--runs") {
      o.runs = static_cast<int64_t>(value);
    } else if (arg == "--seed") {
      o.seed = value;
    } else if (arg == "--rss-bound-mib") {
      o.rssBoundMiB = value;
    } else {
      return false;
    }
  }
  if (const char* runs = std::getenv("FRINGE_SOAK_RUNS"); runs != nullptr && *runs != '\0') {
    uint64_t value = 0;
    if (!ParseNumber(runs, value) || value == 0) return false;
    o.runs = static_cast<int64_t>(value);
  }
  return o.runs > 0;
}

// One fuzz input from its seed: 16 to 400 bytes, enough for every decision
// the target reads; the target answers zeros past the end.
void RunSeed(uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<uint8_t> bytes(16 + random() % 385);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

double MiB(uint64_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: fringe-soak [--runs N] [--seed S] [--rss-bound-mib M] "
                 "[--replay SEED ...]\n(FRINGE_SOAK_RUNS=N overrides --runs)\n");
    return 64;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  std::signal(SIGABRT, ReportSeed);
  if (!o.replay.empty()) {
    for (uint64_t seed : o.replay) {
      std::snprintf(replayLine, sizeof replayLine, "seed %llu failed\n",
                    static_cast<unsigned long long>(seed));
      RunSeed(seed);
    }
    std::printf("%zu seeds passed\n", o.replay.size());
    return 0;
  }
  // Resident memory after a warm-up (allocator pools, the module's first-use
  // state) and at the end: only growth after the warm-up counts.
  const int64_t warmUp = std::max<int64_t>(50, o.runs / 10);
  uint64_t rssWarm = Soak::ResidentBytes();
  std::mt19937_64 seeds(o.seed);
  uint64_t previous = 0;
  for (int64_t i = 0; i < o.runs; ++i) {
    const uint64_t seed = seeds();
    std::snprintf(replayLine, sizeof replayLine,
                  "run %lld failed: fringe-soak --replay %llu %llu\n", static_cast<long long>(i),
                  static_cast<unsigned long long>(previous), static_cast<unsigned long long>(seed));
    RunSeed(seed);
    previous = seed;
    if (i + 1 == warmUp) rssWarm = Soak::ResidentBytes();
  }
  const uint64_t rssEnd = Soak::ResidentBytes();
  std::printf(
      "runs %lld (seed %llu); resident memory after %lld runs %.1f MiB, at the end %.1f MiB\n",
      static_cast<long long>(o.runs), static_cast<unsigned long long>(o.seed),
      static_cast<long long>(warmUp), MiB(rssWarm), MiB(rssEnd));
  if (Sanitized()) {
    std::printf("resident memory not judged: the address sanitizer keeps freed memory\n");
    return 0;
  }
  if (rssWarm == 0 || rssEnd == 0) {
    std::fprintf(stderr, "resident memory could not be read\n");
    return 1;
  }
  if (rssEnd > rssWarm + o.rssBoundMiB * 1024 * 1024) {
    std::fprintf(stderr, "resident memory grew by %.1f MiB after the warm-up (bound %llu MiB)\n",
                 MiB(rssEnd - rssWarm), static_cast<unsigned long long>(o.rssBoundMiB));
    return 1;
  }
  return 0;
}
