// A second starting outline for refinement, from where the page departs from
// the lid: the smallest rectangle around the largest such region. It serves
// when the module's box took only part of a photo (a faint photo whose own
// inner edges were stronger than its sides), so that refinement can look for
// the sides where they really are.
#pragma once

#include <optional>

#include "pageanalysis/geometry.h"
#include "pageanalysis/lid_level.h"
#include "pageanalysis/page_image.h"
#include "pageanalysis/side_frame.h"

namespace PageAnalysis {

// The seed's thresholds: meaning, unit, default (the initialiser) and the
// case that set it (faint photos whose module box took only a part).
struct LidSeedTuning {
  // Blocks along the longer side of the area: fine enough to put the seed
  // within a few pixels of the sides, coarse enough to calm the noise; a
  // block is at least minBlock px, and a grid needs minGrid blocks each way.
  double blocksAlong = 400.0;
  int minBlock = 2, minGrid = 3;
  // A region smaller than this share of the area is dust or a stain, not a photo.
  double minShare = 0.01;
  // A block departs from the lid by more than departureMin gray levels, or
  // departureNoise x the noise of its mean (the page's noise over the block's
  // side) plus departureResidual x the lid's unevenness about its surface.
  double departureMin = 3.0, departureNoise = 4.0, departureResidual = 3.0;
  // Looking just outside an outline: outsidePoints means of outsideBlock x
  // outsideBlock px per side, outsideReachShare of the side's length out
  // (clamped to outsideReachMin ... outsideReachMax px).
  int outsideBlock = 4, outsidePoints = 16;
  double outsideReachShare = 0.05, outsideReachMin = 16.0, outsideReachMax = 64.0;
};

struct LidSeed {
  Quad corners{};  // clockwise from the top-left, as the module gives them
  double angle = 0.0;
  double coverage = 0.0;  // share of the rectangle's blocks that depart from the lid
};

// Mean gray of the size x size pixels from (x0, y0), from a whole-number sum
// of their colour bytes.
double BlockMean(const PageImage& page, int32_t x0, int32_t y0, int size);

// Nothing when no region large enough departs from the lid within the area.
std::optional<LidSeed> SeedFromLid(const PageImage& page, const LidEstimate& lid,
                                   const SampleArea& area, const LidSeedTuning& tuning = {});

// True when, just outside some side of the outline, the page mostly departs
// from the lid: the outline may lie inside a larger region. A few dozen reads.
bool DepartsOutside(const PageImage& page, const LidEstimate& lid, const SampleArea& area,
                    const Quad& outline, const LidSeedTuning& tuning = {});

// The smallest-area rectangle around a set of points (rotating the frame to
// each edge of their convex hull), clockwise from its top-left corner.
// Nothing for fewer than three points not on one line.
std::optional<Quad> MinimumAreaRectangle(std::vector<Vec2> points);

}  // namespace PageAnalysis
