// Every threshold of refinement in one place: what it means, its unit, its
// default and the case that set it. "across" is the outline's short side.
#pragma once

namespace PageAnalysis {

struct RefineTuning {
  // --- Where each side is looked for ---
  // Outward search reach, share of `across`, clamped (px): far enough for a
  // white margin and its shadow (white-border pages, 12 % margins).
  double reachShare = 0.12, reachMin = 40.0, reachMax = 200.0;
  // Inward search reach, share of `across`, clamped (px): as far as a shadow
  // band reaches; the module's side sits on a band's outer side.
  double reachInShare = 0.05, reachInMin = 24.0, reachInMax = 100.0;
  // Widest margin looked for: share of `across`, and px kept clear of the end
  // of the first search band so that a margin's outer edge is seen there.
  double maxMarginShare = 0.12, marginClearance = 12.0;
  // Real borders run to this share of `across`: a margin wider than the first
  // search reached is looked for again, outward from a side on the picture's
  // edge or deeper in from one on the paper's, and believed only when at
  // least widerMarginSides sides show it (a picture's own edge inside a
  // borderless print is seen on one side or two).
  double widestMarginShare = 0.15;
  int widerMarginSides = 3;
  // The wider second search when a side is not found (bed strips, dust, a
  // picture edge taken for the paper's): times the reach, and at most this
  // share of `across` inward.
  double wideReachFactor = 3.0, wideInShare = 0.45;
  // Outward, that search reaches at least this many px past the sampled
  // area's edge, so that paper running off the page is seen to.
  double widePastArea = 2.0;
  // A side the wider search moves further in than the first band's reach
  // keeps the module's line when the other three sides each lie within this
  // many px of the module's (light-side pages: sky as bright as the lid).
  double confirmShift = 6.0;
  // A side moved further in than confirmShift on a step fainter than this
  // (gray levels), with no shadow band outside and no margin inside, keeps
  // the module's line on the same condition: a soft ramp in a light picture
  // was taken for the paper's edge 25 px inside it (light-side pages).
  double inwardStep = 12.0;
  // A margin read on a step fainter than inwardStep that less than this share
  // of the side's positions support is no evidence either, whichever way it
  // moves the side: lid shading beside a faint white border was read as a
  // margin 27 px outside the paper (multi-print pages).
  double faintMarginSupport = 0.5;
  // Deeper look for a pale margin's inner edge: past the widest margin by
  // (px), outward past the edge by (px); the deeper reading must place the
  // paper's edge within (px) of the first.
  double deeperPast = 12.0, deeperOut = 48.0, deeperAgree = 1.5;
  // Side ends left out: at least (px), or this share of the side.
  double trimMin = 10.0, trimShare = 0.08;
  // Shortest side refined (px).
  double minSideLength = 24.0;

  // --- Profiles across a side ---
  // Lines averaged into the typical profile: one per this many px of side, clamped.
  double profileSpacing = 16.0;
  int profileLinesMin = 16, profileLinesMax = 32;
  // Largest turn between the module's side and the paper's (degrees): sheared pages.
  double maxTurnDegrees = 0.7;
  // Single edge positions: one per this many px of side, clamped.
  double fineSpacing = 6.0;
  int fineLinesMin = 20, fineLinesMax = 128;
  // Lines smeared along the side per position: enough that one position's
  // noise stays near this many gray levels; at most smearMax lines.
  double smearNoiseTarget = 3.0;
  int smearMax = 9;

  // --- The lid beyond a side ---
  // Where the lid is probed: this share of the reach outside mid-side.
  double lidProbeShare = 0.25;
  // How far the lid may differ from the page's estimate (gray levels): at
  // least lidToleranceMin, or lidResidualFactor x the estimate's residual,
  // plus lidNoiseFactor x the page's noise (uneven-lid pages).
  double lidToleranceMin = 6.0, lidResidualFactor = 3.0, lidNoiseFactor = 2.5;

  // --- Fitting a side's line ---
  // Search window about the expected edge (px); beside a shadow band this
  // share of the band's width, clamped, keeps the band's other side out.
  double edgeWindow = 2.5, bandWindowShare = 0.45, bandWindowMin = 1.5;
  // Weakest step accepted (gray levels per px): at least edgeGradientMin, this
  // many times one position's noise, this share of the profile's steepest step.
  double edgeGradientMin = 2.0, edgeNoiseFactor = 3.0, edgeGradientShare = 0.25;
  // A fitted line is taken when this share of the positions support it, their
  // spread is at most fitMaxRms (px), it lies within fitMaxApart (px) of the
  // typical profile's step and turns less than fitMaxSlope against the module.
  double fitMinSupport = 0.3, fitMaxRms = 1.5, fitMaxApart = 3.0, fitMaxSlope = 0.035;
  // Otherwise the typical profile's step is used when at least this steep
  // (gray levels per px).
  double coarseMinGradient = 3.0;
  // Inner edge of a margin placed from its width: window at least edgeWindow,
  // or this share of the width (px).
  double innerWindowShare = 0.1;

  // --- Agreement between sides ---
  // A placed side may turn this far (degrees) from the other sides'
  // consensus, when they agree within sideSpread among themselves: real
  // prints' sides turn 0.1-0.2 degrees apart; a top side of light sky
  // against the lid was fitted 0.57 degrees off.
  double maxSideTurn = 0.35, sideSpread = 0.3;

  // --- Margin vote ---
  // Two sides' margin widths agree within this (px) or this share of the wider.
  double marginAgreeMin = 4.0, marginAgreeShare = 0.2;
  // A margin up to this many gray levels below the lid (a white border on a
  // light grey lid, 6-8 below it once levelled) counts only when all four
  // sides show it, each at least marginMinShare of `across` wide (real
  // borders: 3-15 %), the inner lines within maxSideTurn of the paper's.
  double greyMarginBelowLid = 24.0, marginMinShare = 0.03;

  // --- Acceptance ---
  // A side placed on a step at least this strong (gray levels) shows the
  // photo clearly; faint steps alone are lid shading (blank pages).
  double clearStep = 12.0;
  // A corner may move as far as its two sides moved, plus this share of
  // `across` and this many px for their turn (glancing intersections).
  double cornerSlackShare = 0.05, cornerSlack = 10.0;

  // --- The lid seed (pipeline) ---
  // A complete outline is replaced by one from the lid seed only when the
  // seed covers this share of its box and the new outline is this many
  // times larger (inner edges taken for the paper's).
  double seedCoverage = 0.9, seedGrowth = 1.15;
};

}  // namespace PageAnalysis
