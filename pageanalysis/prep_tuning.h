// Every threshold of page preparation (page_prep.cpp) and of the lid's
// estimate and levelling (lid_level.cpp): what it means, its unit, its
// default (the initialiser) and the case that set it. Gray levels are those
// of one channel (0-255); the lid's estimate reads channel sums divided by 3.
#pragma once

namespace PageAnalysis {

// The lid's brightness across the page, and levelling it (grey-lid and
// uneven-lid pages).
struct LidTuning {
  // Side of the square blocks the lid is measured in (px), and one block per
  // blockSpacing px of the page's side, between blocksMin and blocksMax.
  int block = 16, blockSpacing = 120, blocksMin = 4, blocksMax = 16;
  // Least noise of one gray value: rounding to whole levels leaves about a
  // quarter level on a noiseless page.
  double noiseFloor = 0.25;
  // The page's noise: this percentile of the blocks' noise (the calm lid,
  // not the picture's texture).
  double noisePercentile = 0.2;
  // A calm block: noise at most calmNoiseFactor x the page's plus calmMargin
  // (gray levels).
  double calmNoiseFactor = 1.5, calmMargin = 1.5;
  // Fewest calm blocks that make an estimate, and that keep a fit going.
  int minCalmBlocks = 8;
  // The lid's level: this percentile of the calm blocks' levels (brighter
  // ones first: photos are darker than the lid they lie on).
  double levelPercentile = 0.65;
  // Robust fit of the surface: rounds, and blocks further than outlierFactor
  // x the residuals' scale (at least residualScaleMin gray levels) from the
  // surface dropped each round.
  int fitRounds = 4;
  double outlierFactor = 3.0, residualScaleMin = 3.0;
  // The lid's spread is read on a grid of (spreadGrid + 1)^2 points.
  int spreadGrid = 8;
  // Levelling is needed when the lid is darker than levelBelow or drifts by
  // more than levelSpreadAbove (gray levels): the module's darkness profiles
  // then take the lid for part of the photo.
  double levelBelow = 150.0, levelSpreadAbove = 60.0;
  // The even gray a levelled lid becomes, and the least surface value
  // divided by (so that a page dark near its edge is not blown out).
  double levelledWhite = 245.0, surfaceFloor = 16.0;
};

// Bed strips, noise smoothing and the smallest page prepared (bed-strip and
// heavy-noise pages).
struct PrepTuning {
  // Pages (and filter rectangles left once strips are cut off) smaller than
  // this on a side are not prepared (px).
  int minSide = 64;
  // A line along an edge is read in at most edgeSamples samples spread over
  // edgeSampleSpan of its length from edgeSampleFrom (corners of the bed left out).
  int edgeSamples = 256;
  double edgeSampleFrom = 0.03, edgeSampleSpan = 0.94;
  // A strip is looked for within 1/stripDepthDivisor of the page's side, at
  // most stripDepthMax px; pages less than stripDepthMin px deep are not
  // looked at.
  int stripDepthDivisor = 5, stripDepthMax = 400, stripDepthMin = 16;
  // Dark as the bed is: below stripDarkShare of the lid's level and at
  // least stripDarkBelowLid gray levels below it.
  double stripDarkShare = 0.55, stripDarkBelowLid = 60.0;
  // A strip is at least stripMinWidth px wide; its middle line is dark in at
  // least stripDarkSamples of its samples (it runs the whole edge); the lid
  // follows it from stripLidGap to stripLidRun px past it; stripSoftEdge px
  // of it are left out (past its soft edge).
  int stripMinWidth = 2;
  double stripDarkSamples = 0.8;
  int stripLidGap = 3, stripLidRun = 12, stripSoftEdge = 4;
  // Noise smoothed when the channel sum's noise exceeds smoothNoiseAbove
  // (gray levels; the module's edge test sees the sum), with an odd box of
  // one px per noisePerBoxPx of that noise, between boxMin and boxMax px.
  double smoothNoiseAbove = 10.0, noisePerBoxPx = 8.0;
  int boxMin = 3, boxMax = 7;
  LidTuning lid;
};

}  // namespace PageAnalysis
