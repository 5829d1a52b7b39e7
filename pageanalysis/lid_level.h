// The lid's brightness across the page: its level, how far it drifts, the
// page's noise, and levelling of a grey or uneven lid to an even white.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pageanalysis/page_image.h"
#include "pageanalysis/prep_tuning.h"

namespace PageAnalysis {

struct LidEstimate {
  double level = 0.0;     // typical gray of the bare lid
  double spread = 0.0;    // brightest minus darkest part of the lid's fitted surface
  double noise = 0.0;     // sensor noise of one gray value
  double residual = 0.0;  // typical distance of calm lid blocks from the surface
  // Lid brightness as a surface over the page: c0 + c1 u + c2 v + c3 u^2 + c4 u v + c5 v^2,
  // with u = x / width and v = y / height.
  std::array<double, 6> surface{};
};

// From calm blocks spread over the page; blocks inside a photo are rejected
// by a robust fit of the surface.
LidEstimate EstimateLid(const PageImage& page, const LidTuning& tuning = {});

// The lid's fitted brightness at (u, v), fractions of the page's width and height.
double LidAt(const LidEstimate& lid, double u, double v);

// A lid dark or uneven enough to hurt the module's darkness profiles.
bool NeedsLevelling(double level, double spread, const LidTuning& tuning = {});

// Writes the page divided by the lid's surface (the page's own estimate)
// into `to`, tight rows of width x channels values without alpha, so that the
// lid becomes an even gray (tuning.levelledWhite, 245). Copying and levelling
// are one pass over the page: at 600 dpi each pass is a hundred megabytes.
void LevelLid(const PageImage& from, const LidEstimate& lid, uint8_t* to,
              const LidTuning& tuning = {});

// Copies the page into `to` as tight rows without alpha.
void CopyTight(const PageImage& from, uint8_t* to);

}  // namespace PageAnalysis
