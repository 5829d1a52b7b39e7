// One side of the outline found again: its typical profile measured across
// the module's side, then its line fitted to the step the side's reading
// chose, position by position, and a margin's inner edge where one shows.
#pragma once

#include <optional>

#include "pageanalysis/aligned_profile.h"
#include "pageanalysis/refine.h"
#include "pageanalysis/refine_tuning.h"
#include "pageanalysis/side_frame.h"
#include "pageanalysis/side_reading.h"

namespace PageAnalysis {

struct SideWork {
  SideFrame frame;
  double trim = 0.0;  // length left out at each end of the side
  bool usable = false;
  bool wide = false;  // found in the wider second search
  AlignedProfile profile;
  SideReading reading;
  SideResult result;
  bool innerFound = false;
  Line inner{};
  bool widerMargin = false;  // its margin was found beyond the first search's reach
};

// Lines averaged along the side per edge position for a profile value's noise.
int SmearFor(double noise, const RefineTuning& tuning);

// The side's typical profile from sFrom to sTo across it.
AlignedProfile MeasureSide(const GraySampler& sampler, const SampleArea& area, const SideWork& work,
                           double sFrom, double sTo, const RefineTuning& tuning);

// Fits the side's line to the step its reading chose, position by position;
// the result stays kKept when neither the positions nor the profile place it.
void PlaceSide(const GraySampler& sampler, const SampleArea& area, SideWork& work,
               const RefineTuning& tuning);

// The picture's edge about `width` inside a side placed on the paper's edge.
std::optional<Line> FindInnerEdge(const GraySampler& sampler, const SampleArea& area,
                                  const SideWork& work, double width, const RefineTuning& tuning);

}  // namespace PageAnalysis
