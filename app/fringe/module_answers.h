// The one place where the tool's forms of the module's answer meet the page
// analysis' form. They share one corner convention (x the column, y the row,
// clockwise from the photo's top-left, pt1 ... pt4 as published) and differ
// in what they carry:
// - PageAnalysis::ModuleAnswer: one module run as refinement reads it, corners
//   as doubles in the coordinates of the page it ran on;
// - PageModuleAnswer (page_result.h): the run on the whole page as the tool
//   reports it, corners in the file's stored pixels, scaled back when the
//   module ran on a reduced copy;
// - PrintModuleAnswer (page_photos.h): the run on one print's filter
//   rectangle, kept beside that print's outline in the JSON.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/fringe/page_photos.h"
#include "app/fringe/page_result.h"
#include "pageanalysis/refine.h"

namespace Tool {

// The whole-page answer as refinement reads it.
PageAnalysis::ModuleAnswer ToAnalysis(const PageModuleAnswer& answer);

// An answer's corners as published, [x, y] each. The module publishes whole
// pixels, so the conversion is exact.
std::array<std::array<int32_t, 2>, 4> PublishedCorners(const PageAnalysis::ModuleAnswer& answer);

// One print's answer with the filter rectangle it ran on (unset: the whole page).
PrintModuleAnswer ToPrintAnswer(const PageAnalysis::ModuleAnswer& answer,
                                const std::optional<std::array<int32_t, 4>>& filterRect);

}  // namespace Tool
