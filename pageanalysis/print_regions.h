// Where the prints lie on a page that may hold several: on a reduced copy,
// the cells that depart from the lid, thin bridges between them (a shadow
// band, a hair, a narrow gap the reduction closed) cut, and each remaining
// region that is large and solid enough to be a print kept with the
// smallest rectangle around it. Dust, specks, hairs and strips along the
// page's edges are too small or too thin to pass.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pageanalysis/geometry.h"
#include "pageanalysis/lid_level.h"
#include "pageanalysis/page_image.h"
#include "pageanalysis/side_frame.h"

namespace PageAnalysis {

struct PrintRegionTuning {
  // Cells along the page's longer side of the reduced copy; each cell is the
  // mean of a square block of pixels. Default 1000.
  double cellsAlong = 1000.0;
  // Least departure from the lid for a cell to count as lying on it, gray
  // levels; the noise and the lid's unevenness may raise it. Default 4.
  double minDeparture = 4.0;
  // ... raised to departureNoise x the noise of a cell's mean (the page's
  // noise over the cell's side) plus departureResidual x the lid's
  // unevenness about its fitted surface. Defaults 4 and 3.
  double departureNoise = 4.0, departureResidual = 3.0;
  // Least step between neighbouring cells that marks both as a print's
  // edge, gray levels; the noise may raise it. Default 6.
  double minEdge = 6.0;
  // ... raised to edgeNoise x the noise of a cell's mean. Default 6.
  double edgeNoise = 6.0;
  // Fewest cells across and down that make a grid. Default 3.
  int minGrid = 3;
  // Bridges narrower than twice this are cut, as a fraction of the longer
  // page side (0.004: 1.2 mm on an A4 page). Default 0.004.
  double bridge = 0.004;
  // A print covers at least this share of the page's area. Default 0.008.
  double minAreaShare = 0.008;
  // A print's shorter side is at least this fraction of the page's longer
  // side (a wallet print on A4 is about 0.2). Default 0.05.
  double minSideShare = 0.05;
  // A region filling less of its rectangle than this is two or more prints
  // lying over each other. Default 0.82.
  double solidCoverage = 0.82;
};

struct PrintRegion {
  Quad rectangle{};              // smallest rectangle around it, clockwise from top-left
  std::array<int32_t, 4> box{};  // top, left, bottom, right in page px; bottom/right past the end
  double coverage = 0.0;         // share of the rectangle the region fills
  double area = 0.0;             // px
  bool overlapping = false;      // prints lying over each other
  double clearance = 0.0;        // px of lid to the nearest other region (large: none near)
  bool cut = false;              // a part of a region cut at a narrow gap
};

// The regions within the area (bed strips left out), largest first.
std::vector<PrintRegion> FindPrintRegions(const PageImage& page, const LidEstimate& lid,
                                          const SampleArea& area,
                                          const PrintRegionTuning& tuning = {});

}  // namespace PageAnalysis
