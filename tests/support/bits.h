// The bits of a double: results are compared to the last bit, -0.0 and NaN
// payloads included, which a comparison of values would let pass.
#pragma once

#include <bit>
#include <cstdint>

namespace TestSupport {

inline uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

}  // namespace TestSupport
