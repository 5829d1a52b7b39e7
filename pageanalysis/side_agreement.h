// A print is nearly a rectangle: its sides turn at most a few tenths of a
// degree against each other. A side whose fitted line turns further from
// the other three (a light sky against the lid, a ramp's wiggles) is turned
// back to them about its middle, where its position is best measured.
#pragma once

#include <array>

#include "pageanalysis/refine_tuning.h"
#include "pageanalysis/side_placing.h"

namespace PageAnalysis {

void TurnStraySides(std::array<SideWork, 4>& work, const RefineTuning& tuning);

}  // namespace PageAnalysis
