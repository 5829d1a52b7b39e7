// Margin vote: a white margin is a property of the print, so it is believed
// only where most sides show one; its width is then carried to the sides
// where it cannot be seen.
#pragma once

#include <array>
#include <optional>

#include "pageanalysis/refine_tuning.h"
#include "pageanalysis/side_placing.h"

namespace PageAnalysis {

struct MarginVote {
  bool margin = false;
  double width = 0.0;           // px, the sides' median margin width
  std::array<Line, 4> inner{};  // the picture's edge per side, when margin
};

// A margin wider than the first search reached, looked for again from a
// side read without one: outward past a dark-inside step against a pale page
// (the step may be the picture's edge), or deeper in from a pale stretch
// inside the paper's edge. Found when the new reading's margin has its paper
// edge (deeper in) or its inner edge (outward) on the step first read. in:
// px read inward of that step; across: px, the outline's short side; read:
// the first reading's options.
struct WiderMargin {
  AlignedProfile profile;
  SideReading reading;
};
// Whether SearchWiderMargin looks at all from a side read as `first` (a
// side on a step of neither kind is never searched): cheap, so that a
// vote that cannot be won is known before any side is measured again.
bool SearchesWiderMargin(const SideReading& first, const ReadOptions& read);
std::optional<WiderMargin> SearchWiderMargin(const GraySampler& sampler, const SampleArea& area,
                                             const SideWork& w, double in, double across,
                                             ReadOptions read, const RefineTuning& tuning);

// Two sides whose margin widths agree, or three or more, make a margin. A
// side that saw only the picture's edge has its paper edge moved out by the
// margin's width (status inferred); a side on the paper's edge gets its inner
// line searched again at that width. across: px of the outline's short side;
// maxMargin: px, the widest margin believed.
MarginVote VoteMargin(const GraySampler& sampler, const SampleArea& area,
                      std::array<SideWork, 4>& work, double across, double maxMargin,
                      const RefineTuning& tuning);

}  // namespace PageAnalysis
