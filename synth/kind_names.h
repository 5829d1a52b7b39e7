// The name of each kind of generated page, and the kind a name stands for,
// from one table of names in the kinds' order.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace Synth {

template <typename Kind, std::size_t N>
std::optional<Kind> KindFromName(const std::array<std::string_view, N>& names,
                                 std::string_view name) {
  for (std::size_t k = 0; k < N; ++k)
    if (names[k] == name) return static_cast<Kind>(k);
  return std::nullopt;
}

}  // namespace Synth
