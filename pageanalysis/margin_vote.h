// Margin vote: a white margin is a property of the print, so it is believed
// only where most sides show one; its width is then carried to the sides
// where it cannot be seen.
#pragma once

#include <array>

#include "pageanalysis/refine_tuning.h"
#include "pageanalysis/side_placing.h"

namespace PageAnalysis {

struct MarginVote {
  bool margin = false;
  std::array<Line, 4> inner{};  // the picture's edge per side, when margin
};

// Two sides whose margin widths agree, or three or more, make a margin. A
// side that saw only the picture's edge has its paper edge moved out by the
// margin's width (status inferred); a side on the paper's edge gets its inner
// line searched again at that width. across: px of the outline's short side;
// maxMargin: px, the widest margin believed.
MarginVote VoteMargin(const GraySampler& sampler, const SampleArea& area,
                      std::array<SideWork, 4>& work, double across, double maxMargin,
                      const RefineTuning& tuning);

}  // namespace PageAnalysis
