// A small deterministic generator (SplitMix64) for randomised test cases: the
// same seed gives the same numbers with every compiler and standard library,
// so a failing case is replayed from its seed alone.
#pragma once

#include <cstdint>

namespace TestSupport {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A whole number in lo ... hi inclusive.
  int32_t Between(int32_t lo, int32_t hi) {
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    return static_cast<int32_t>(lo + static_cast<int64_t>(Next() % span));
  }

  // True with probability percent / 100.
  bool Chance(int32_t percent) { return Between(0, 99) < percent; }

  // In [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  uint64_t state_;
};

}  // namespace TestSupport
