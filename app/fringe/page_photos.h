// The prints found on a page, one entry each: the final outline with its
// fit, the module's own answer on the print's filter rectangle, and the
// photo file cut from it. Plain data, so that it travels as JSON.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/fringe/refined_answer.h"

namespace Tool {

// The module's answer on one print's filter rectangle, as published
// (app/fringe/module_answers.h makes it from the analysis' form).
struct PrintModuleAnswer {
  std::optional<std::array<int32_t, 4>> filterRect;  // top, left, bottom, right; unset: whole page
  std::array<std::array<int32_t, 2>, 4> corners{};   // as published, [x, y]
  double angle = 0.0;
  int32_t confidence = 0;
  bool operator==(const PrintModuleAnswer&) const = default;
};

struct PagePhoto {
  RefinedAnswer refined;  // outline, angle, sides, picture, preparations
  PrintModuleAnswer module;
  bool overlapping = false;  // prints lying over each other, reported as one
  std::string photoPath;     // the cropped photo, when written
  bool operator==(const PagePhoto&) const = default;
};

nlohmann::ordered_json ToJson(const std::vector<PagePhoto>& photos);

// Throws std::runtime_error when the array is not a photos array.
std::vector<PagePhoto> PhotosFromJson(const nlohmann::json& j);

// The cropped photo's name for print `index` (0-based) of `count`:
// STEM.photo.EXT for a lone print, STEM.photo-1.EXT, STEM.photo-2.EXT ... otherwise.
std::string PhotoFileName(const std::string& stem, size_t index, size_t count,
                          const std::string& ext);

}  // namespace Tool
