// Every threshold of reading one side's aligned profile (side_reading.cpp):
// what it means, its unit, its default (the initialiser) and the case that
// set it. Positions and widths are in profile samples (one per sStep px
// across the side, 1 px unless refinement asks otherwise); levels in gray
// levels of one profile value.
#pragma once

namespace PageAnalysis {

struct ReadingTuning {
  // --- Steps across the profile ---
  // Weakest gradient taken for a step (gray levels per sample): at least
  // gradMin, or this many times the noise of the profile's median line.
  double gradMin = 0.6, gradNoiseFactor = 3.0;
  // Least difference between the levels either side of a step (gray levels):
  // at least stepMin, or this many times that noise; dust and lid texture
  // wiggle about one level (dust pages).
  double stepMin = 1.5, stepNoiseFactor = 8.0;
  // A step's level on either side is read from stepGap to stepSpan samples
  // away from it; stepGap keeps the step's own slope out.
  double stepGap = 2.0, stepSpan = 7.0;
  // A step stands out from the flanks' slope by this factor on at least one
  // side (a shadow ramp's wiggles have the same slope on both: shadow-ramp
  // pages); the flanks are read flankNear to flankFar samples away.
  double stepOverFlank = 1.6;
  int flankNear = 3, flankFar = 8;
  // Nor is it a step when the page inside keeps sloping the same way by at
  // least this share of the step's gradient (a ramp running on toward the paper).
  double rampShare = 0.5;
  // Beyond the paper the lid comes back within this many samples: a shadow's
  // length; a pale stretch of picture does not reach the lid's level.
  double lidReturn = 40.0;
  // The step's contrast is read over stepGap to contrastInside samples inside
  // and stepGap to contrastOutside outside it (narrow outside: a band's width).
  double contrastInside = 6.0, contrastOutside = 4.0;

  // --- Calm stretches ---
  // Roughness of a calm stretch: at most calmNoiseFactor x the noise plus
  // calmMargin (gray levels); the lid and a margin are calm, a picture is not.
  double calmNoiseFactor = 1.6, calmMargin = 2.0;

  // --- The lid ---
  // The lid is looked for beyond the inner 1/lidSkipDivisor of the profile
  // (the profile reaches further outward than inward), in at least lidMinCalm
  // calm samples.
  int lidSkipDivisor = 3, lidMinCalm = 6;

  // --- Where the picture's texture ends (soft shadow ramps) ---
  // A calm stretch textureSpan samples long, textureGap away from the point,
  // outside it and a rough one inside; points within textureClear samples of
  // either end of the profile are not tried; the steepest gradient within
  // textureSnap samples is the edge.
  double textureGap = 1.0, textureSpan = 6.0;
  int textureClear = 8, textureSnap = 3;

  // --- Shadow bands (shadow-band pages) ---
  // Narrowest band between its two steps (samples).
  double bandMinWidth = 2.5;
  // Samples left out at each end of a band, where its steps lie.
  double bandInset = 1.0;
  // A band lies at least bandBelowLidMin gray levels, or this share of the
  // lid's level, below the lid.
  double bandBelowLidMin = 10.0, bandBelowLidShare = 0.08;
  // A band rougher than calm still counts when at most bandRoughFactor x the
  // calm limit and at most bandCalmerShare of the picture's roughness inside
  // it (a compressed page rings inside a narrow band: jpeg pages).
  double bandRoughFactor = 1.6, bandCalmerShare = 0.6;
  // The picture inside a band is read from pictureNear to pictureFar samples
  // inside its inner step (the thin-line look below reads further in).
  double pictureNear = 2.0, pictureFar = 8.0;
  // Something else lies inside a band: a level at least insideLevelStep away
  // from the band's, or roughness at least insideRoughFactor x the band's,
  // read insideNear to insideFar samples in, so that a thin line in the
  // picture with the same calm level on both sides is not the paper's edge.
  double insideLevelStep = 8.0, insideRoughFactor = 2.0;
  double insideNear = 4.0, insideFar = 10.0;
  // Roughness a band may show per gray level it lies below the lid: a deep
  // band's steps wander a little along the side (real 600 dpi scans, a dark
  // picture against a grey band 90 levels below the lid).
  double deepBandRoughShare = 0.04;
  // Widest band allowed that roughness (px): real lid shadows are 3-9 px wide.
  double deepBandWidth = 9.5;
  // How much brighter than the picture inside it such a band lies (gray levels).
  double deepBandAbovePicture = 20.0;

  // --- Narrow shadow bands (a 400 dpi scan's 2-3 px lid shadow) ---
  // The smoothed gradient runs such a band's two steps into one; they are
  // read from one-sample rises instead: the inner step narrowBandMin to
  // narrowBandMax samples inside the outer one, rising at least
  // narrowStepShare as much, and a shoulder between them where the rise falls
  // to at most narrowShoulderShare of the inner step's (a soft edge has none).
  double narrowBandMin = 1.5, narrowBandMax = 5.0;
  double narrowStepShare = 0.3, narrowShoulderShare = 0.6;

  // --- A thin light paper edge inside a band (real 600 dpi prints) ---
  // Between a dark picture and the band a light line of paper 1-3 px wide:
  // a crest within paperLineReach samples outside the band's inner step,
  // at least paperLineRise gray levels above the band just outside it. The
  // paper's edge is the crest's outer side.
  double paperLineReach = 3.0, paperLineRise = 2.0;

  // --- A glow of light along the paper's edge (the side facing the lid's
  // light on 300-400 dpi scans) ---
  // A crest at least glowAboveLid gray levels above the lid, within
  // glowReach samples outside a rise, fading into the lid over at least
  // glowFall samples (from 90 % to 10 % of its height; paper ends in a
  // step of 1-2): the paper's edge is the rise, the glow lies outside.
  double glowAboveLid = 5.0, glowReach = 6.0, glowFall = 3.5;

  // --- White margins (white-border and thin-margin pages) ---
  // A thin dark line at the paper's edge (a lid's shadow above a white
  // border) ends at least this many samples inside the edge.
  double lineGap = 1.0;
  // The margin's level is read stepGap to marginLook samples inside the edge.
  double marginLook = 8.0;
  // A margin is at least marginMinLevel bright (gray levels), and one more
  // than marginGreyBelowLid below the lid is a grey margin that only the
  // four-side vote believes (a white border on a light grey lid).
  double marginMinLevel = 170.0, marginGreyBelowLid = 6.0;
  // The picture's step lies at least marginMinWidth samples inside the edge
  // and differs from the margin by at least marginPictureStep gray levels,
  // read stepGap to contrastInside samples inside the step.
  double marginMinWidth = 3.0, marginPictureStep = 10.0;

  // --- Paper running off the page (off-page pages) ---
  // The last pageEndLook samples before the page's edge tell paper from lid.
  double pageEndLook = 10.0;

  // Shortest profile read (samples).
  int minProfile = 8;
};

}  // namespace PageAnalysis
