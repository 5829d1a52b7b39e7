// The step between detection and output: page preparation and refinement of
// the module's answer (the fringe_refine library), run on the decoded page
// with the module driven through the tool's own detector.
#pragma once

#include "app/fringe/options.h"
#include "app/fringe/page_result.h"
#include "app/fringe/photo_detector.h"
#include "app/fringe/refined_answer.h"
#include "app/pages/page_loader.h"

namespace Tool {

// The module's answer on the whole page into result.answer, every print on
// the page into result.photos (reading order), the first also into
// result.refined, and the page's status from them: found when at least one
// print is.
void FindPhotosOnPage(PhotoDetector& detector, const DecodedPage& page,
                      const PageSettings& settings, PageResult& result);

// The outline that drawing and cropping follow: the paper's edge, or the
// picture inside a white margin, as corners on the outermost pixels.
PhotoOutline OutlineFromRefined(const RefinedAnswer& refined, bool picture);

}  // namespace Tool
