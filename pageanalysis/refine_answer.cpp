// Status names, the module's answer from its published points, and the
// module's answer passed on unrefined.
#include "pageanalysis/refine.h"

namespace PageAnalysis {

std::string_view StatusName(RefineStatus status) {
  switch (status) {
    case RefineStatus::kRefined:
      return "refined";
    case RefineStatus::kPartial:
      return "partial";
    case RefineStatus::kKept:
      return "kept";
    case RefineStatus::kNoPhoto:
      return "no-photo";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer.
  return "unknown";
}

std::string_view StatusName(SideStatus status) {
  switch (status) {
    case SideStatus::kRefined:
      return "refined";
    case SideStatus::kCoarse:
      return "coarse";
    case SideStatus::kPageEdge:
      return "page-edge";
    case SideStatus::kInferred:
      return "inferred";
    case SideStatus::kKept:
      return "kept";
  }
  return "unknown";
}

ModuleAnswer ModuleAnswer::FromPoints(const std::array<int32_t, 8>& points, double angle,
                                      int confidence) {
  ModuleAnswer answer;
  // The points come as (v, h) pairs, one per corner, and each corner is stored as (h, v). For
  // example, points beginning {10, 20, ...} give corner 0 = (20, 10).
  for (size_t k = 0; k < 4; ++k)
    answer.corners[k] = {static_cast<double>(points[2 * k + 1]),
                         static_cast<double>(points[2 * k])};
  answer.angle = angle;
  answer.confidence = confidence;
  return answer;
}

Refinement Unrefined(const ModuleAnswer& answer, std::string reason) {
  Refinement out;
  // Only a confidence of exactly 255 counts as a found photo. The corners are still copied when it
  // is not.
  out.status = answer.FoundPhoto() ? RefineStatus::kKept : RefineStatus::kNoPhoto;
  out.reason = std::move(reason);
  out.outline = answer.corners;
  out.picture = answer.corners;
  out.angle = answer.angle;
  // Side k runs from corner k to corner k + 1, and the last side wraps back to corner 0. When
  // LineThrough gives no line, that side keeps its default line and stays kKept.
  for (int k = 0; k < 4; ++k) {
    if (auto line = LineThrough(answer.corners[k], answer.corners[(k + 1) % 4]))
      out.sides[k].line = *line;
  }
  return out;
}

}  // namespace PageAnalysis
