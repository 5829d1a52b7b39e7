// Prints laid side by side with a gap of a few pixels, or only a shadow band
// between them, come out of the reduced copy as one region. Along each axis
// of the region's rectangle (and turned a little either way) every line
// across it is read at full resolution: a run of lines that are almost all
// lid, or a narrow run along an even shadow band, with enough of the region
// on both sides, is the gap, and the region is cut there; each part is cut
// again until no gap is left.
#pragma once

#include <vector>

#include "pageanalysis/geometry.h"
#include "pageanalysis/lid_level.h"
#include "pageanalysis/page_image.h"

namespace PageAnalysis {

struct PrintSplitTuning {
  // Share of a line's samples that must be lid for it to lie in a gap. Default 0.85.
  double gapShare = 0.85;
  // How far a gap line may be turned from the rectangle's axis, degrees;
  // lines are tried at this, half of it and none either way. Default 0.8.
  double maxTurn = 0.8;
  // Px between samples along a line. Default 3.
  double step = 3.0;
  // Least gray-level distance from the lid that one pixel may show and still
  // be lid, before the noise and the lid's unevenness raise it. Default 6.
  double lidTolerance = 6.0;
  // ... raised to this many times the page's noise. Default 3.
  double lidNoiseFactor = 3.0;
  // Times a part is cut again at most (2^8 parts: far more prints than a
  // scanner bed holds). Default 8.
  int maxDepth = 8;
  // Least px across a part, whatever the caller asks. Default 8.
  double minPartSide = 8.0;
  // A line along a shadow band is even and darker than the lid by at most
  // this share of the lid's level. Default 0.65.
  double shadowDepth = 0.65;
  // A run of shadow lines with no lid line in it is a gap when at most this
  // wide, as a fraction of the page's longer side (0.008: 2.4 mm on an A4
  // page; a band of a few millimetres). Default 0.008.
  double shadowRun = 0.008;
  // ... and when the lines this far beyond both its ends cross a picture, as
  // a fraction of the page's longer side (0.0015: 0.45 mm on an A4 page,
  // past the paper's soft edge), but at least pictureReachPx px.
  // Default 0.0015.
  double pictureReach = 0.0015;
  double pictureReachPx = 3.0;  // px. Default 3.
  // A line crosses a picture when at most this share of its samples are lid
  // or one even shade. Default 0.6.
  double pictureShare = 0.6;
  // Two flat stretches of this many lines each, borderSoftLines apart (the
  // paper's soft edge, turned a little against the lines), whose mean grays
  // differ by more than borderStep gray levels mark a white border's edge
  // inside a run of lid lines (a print's paper a few grays off the lid; the
  // mean of a line's samples varies by a few tenths of a level). Defaults 3,
  // 2 and 3.
  int borderLines = 3;
  int borderSoftLines = 2;
  double borderStep = 3.0;
  // A part cut off whose samples are lid in at least this share holds no
  // print (the bare bed in the corner of an L-shaped group) and is dropped.
  // Default 0.9.
  double emptyShare = 0.9;
};

struct SplitPart {
  Quad quad{};     // clockwise from the top-left
  double gap = 0;  // px: the narrowest gap cut beside this part; 0 when none was cut
};

// The parts of the rectangle, each holding at least minSide px across, bare
// bed left out; the rectangle itself when no gap crosses it.
std::vector<SplitPart> SplitAtGaps(const PageImage& page, const LidEstimate& lid, const Quad& rect,
                                   double minSide, const PrintSplitTuning& tuning = {});

}  // namespace PageAnalysis
