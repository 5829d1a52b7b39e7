// Conversions between the tool's and the page analysis' forms of the module's answer.
#include "app/fringe/module_answers.h"

namespace Tool {

PageAnalysis::ModuleAnswer ToAnalysis(const PageModuleAnswer& answer) {
  PageAnalysis::ModuleAnswer r;
  // Integer corners widen to double exactly, so refinement sees the same pixels.
  for (size_t k = 0; k < 4; ++k)
    r.corners[k] = {static_cast<double>(answer.corners[k].x),
                    static_cast<double>(answer.corners[k].y)};
  r.angle = answer.angle;
  r.confidence = answer.confidence;
  return r;
}

// static_cast truncates toward zero. This is exact for the whole-pixel values the module
// publishes; a fractional corner would lose its fraction.
std::array<std::array<int32_t, 2>, 4> PublishedCorners(const PageAnalysis::ModuleAnswer& answer) {
  std::array<std::array<int32_t, 2>, 4> corners{};
  for (size_t k = 0; k < 4; ++k)
    corners[k] = {static_cast<int32_t>(answer.corners[k].x),
                  static_cast<int32_t>(answer.corners[k].y)};
  return corners;
}

PrintModuleAnswer ToPrintAnswer(const PageAnalysis::ModuleAnswer& answer,
                                const std::optional<std::array<int32_t, 4>>& filterRect) {
  PrintModuleAnswer r;
  // An unset filterRect is kept as it is and stands for the whole page.
  r.filterRect = filterRect;
  r.corners = PublishedCorners(answer);
  r.angle = answer.angle;
  r.confidence = answer.confidence;
  return r;
}

}  // namespace Tool
