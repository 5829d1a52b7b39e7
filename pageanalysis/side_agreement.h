// A print is nearly a rectangle: its sides turn at most a few tenths of a
// degree against each other. A side whose fitted line turns further from
// the other three (a light sky against the lid, a ramp's wiggles) is turned
// back to them about its middle, where its position is best measured.
#pragma once

#include <array>
#include <vector>

#include "pageanalysis/refine_tuning.h"
#include "pageanalysis/side_placing.h"

namespace PageAnalysis {

void TurnStraySides(std::array<SideWork, 4>& work, const RefineTuning& tuning);

// Whether any side saw a margin below the lid's level.
bool AnyGreyMargin(const std::array<SideWork, 4>& work);

// Such a margin holds when all four sides show it (`widths`, px, one per
// side) between marginMinShare of `across` and `maxWidth`, alike, and each
// inner line parallel to its paper edge.
bool GreyMarginHolds(const std::array<SideWork, 4>& work, const std::vector<double>& widths,
                     double across, double maxWidth, const RefineTuning& tuning);

}  // namespace PageAnalysis
