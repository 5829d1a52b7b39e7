// Uniform draws for the page generators, on top of their random source, and
// the rounding of a level to a pixel byte.
#pragma once

#include <algorithm>
#include <cstdint>

#include "synth/random_field.h"

namespace Synth {

inline double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

inline uint8_t ToByte(double value) {
  return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0) + 0.5);
}

class Draw {
 public:
  explicit Draw(uint64_t seed) : random_(seed) {}
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (0.5 + 0.5 * random_.Signed()); }
  int Integer(int lo, int hiInclusive) {
    return lo + static_cast<int>(random_.Next() % static_cast<uint64_t>(hiInclusive - lo + 1));
  }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
  double Sign() { return Chance(0.5) ? 1.0 : -1.0; }
  Random& Source() { return random_; }

 private:
  Random random_;
};

}  // namespace Synth
