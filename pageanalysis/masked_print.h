// One print cut from its neighbours by a narrow gap: the module and
// refinement run on a copy of the rectangle around it in which everything
// beyond the gap's middle is bed, so that no neighbour's edge can pull a
// side and the print still has bed all round it. Corners come back in page
// coordinates.
#pragma once

#include "pageanalysis/detector.h"
#include "pageanalysis/geometry.h"
#include "pageanalysis/pipeline.h"

namespace PageAnalysis {

struct MaskedAnswer {
  ModuleAnswer module;  // in page coordinates
  Refinement refined;   // in page coordinates
};

// `keep` is the print's part of the page (its side lines at the gaps'
// middles); `rect` the rectangle copied, within the page.
// `lid` gives the page's noise; the copy's bed is taken as even at the level
// measured along `keep`.
MaskedAnswer DetectMasked(Detector& detector, const PageImage& page, const Quad& keep,
                          const FilterRect& rect, const LidEstimate& lid,
                          const PipelineOptions& options);

// The median gray along the quad's sides: the bed where its gaps are.
double BedLevelAround(const PageImage& page, const Quad& quad);

}  // namespace PageAnalysis
