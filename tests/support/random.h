// The generator's SplitMix64 source with the draws randomised test cases
// want: the same seed gives the same numbers with every compiler and standard
// library, so a failing case is replayed from its seed alone.
#pragma once

#include <cstdint>

#include "synth/random_field.h"

namespace TestSupport {

class Random : public Synth::Random {
 public:
  using Synth::Random::Random;

  // A whole number in lo ... hi inclusive.
  int32_t Between(int32_t lo, int32_t hi) {
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    return static_cast<int32_t>(lo + static_cast<int64_t>(Next() % span));
  }

  // True with probability percent / 100.
  bool Chance(int32_t percent) { return Between(0, 99) < percent; }

  // In [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
};

}  // namespace TestSupport
