// The lid's level on a page mostly covered by prints. The page survey fits
// the lid's surface through calm blocks over the whole page; when prints
// cover most of it, their own calm areas (a sky, a smooth blur) outvote the
// lid and the fit lands between the two, far from both. The bed along the
// page's edges is then the better witness: prints rarely reach all round
// it, and its calm blocks agree closely with each other.
#pragma once

#include "pageanalysis/lid_level.h"
#include "pageanalysis/page_image.h"
#include "pageanalysis/side_frame.h"

namespace PageAnalysis {

struct PrintLidTuning {
  // The survey's fit is trusted while calm blocks lie at most this far from
  // it, typically, gray levels; a good fit stays within a few. Default 12.
  double poorFit = 12.0;
  // Width of the band along the area's edges that is read, as a fraction of
  // the page's longer side (0.02: 6 mm on an A4 page). Default 0.02.
  double band = 0.02;
  // Side of one block read in the band, px. Default 16.
  int block = 16;
  // A block is calm when its pixels' spread is at most this many times the
  // survey's noise, plus calmSlack gray levels. Default 2.5.
  double calmNoise = 2.5;
  // Gray levels added to the calm bound, for the lid's own grain. Default 2.
  double calmSlack = 2.0;
  // Blocks within this many gray levels of each other count as one level,
  // before the noise widens it. Default 3.
  double levelWindow = 3.0;
  // The level found must hold at least this share of the band's blocks.
  // Default 0.25.
  double minShare = 0.25;
};

// `lid` itself while its fit is good; else an even lid at the level most of
// the calm blocks along the area's edges share. `lid` too when no level is
// shared widely enough.
LidEstimate LidAroundPrints(const PageImage& page, const LidEstimate& lid, const SampleArea& area,
                            const PrintLidTuning& tuning = {});

}  // namespace PageAnalysis
