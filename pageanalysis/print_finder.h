// Every print on the page: the regions that lie on the bed, the module run
// on a filter rectangle around each, and refinement of each print alone,
// reading only within its rectangle so that a neighbour's edge cannot pull a
// side. A page with one print (or none) goes the single-photo way, so its
// answer stays what it always was.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "pageanalysis/detector.h"
#include "pageanalysis/pipeline.h"
#include "pageanalysis/print_lid.h"
#include "pageanalysis/print_regions.h"
#include "pageanalysis/print_split.h"

namespace PageAnalysis {

struct PrintFinderTuning {
  PrintLidTuning lid;
  PrintRegionTuning regions;
  PrintSplitTuning split;
  // Lid kept around a region in its filter rectangle, as a fraction of the
  // region's longer side, so that a white margin paler than the lid's
  // departure still lies inside. Default 0.06.
  double rectMargin = 0.06;
  // ... but never more than this share of the lid between the region and its
  // nearest neighbour, so that the neighbour stays outside. Default 0.45.
  double clearanceShare = 0.45;
  // A print with a neighbour close by keeps, on each side, this share of
  // the lid between it and the region that side faces: the gap's middle, as
  // far from either paper's edge when both have like borders. Default 0.5.
  double maskShare = 0.5;
  // Least lid kept around a region, and least room left unmasked around a
  // print whose neighbours are masked, px (regions touching their
  // neighbour). Default 2.
  double minMargin = 2.0;
  // Two answers whose outlines share more than this share of the smaller
  // one are one print found twice. Default 0.5.
  double duplicateShare = 0.5;
  // Run a print whose neighbour lies closer than its margin on a copy with
  // everything beyond half the gap masked to the bed. Default true.
  bool maskNeighbours = true;
};

struct FinderOptions {
  PipelineOptions pipeline;
  PrintFinderTuning tuning;
  bool single = false;  // the one-photo answer only
};

struct FoundPrint {
  FilterRect rect{};    // the filter rectangle the module ran on
  ModuleAnswer module;  // its answer there, as published
  Refinement refined;   // the final outline
  bool overlapping = false;
};

struct PagePrints {
  // The module on the whole page; on a page with one print or none, also
  // the prepared run and the refinement, as the single-photo way gives them.
  PipelineResult whole;
  bool several = false;            // the prints were found region by region
  std::vector<FoundPrint> prints;  // reading order: rows top to bottom, left to right
  double findSeconds = 0.0;
};

// The module's answer on the whole page, asked for once: while it is being
// found elsewhere, the page can be surveyed for prints. The detector is not
// used before it has been given.
using WholeAnswer = std::function<ModuleAnswer()>;

PagePrints FindPrints(Detector& detector, const PageImage& page, const WholeAnswer& wholeRaw,
                      const FinderOptions& options = {});
PagePrints FindPrints(Detector& detector, const PageImage& page, const ModuleAnswer& wholeRaw,
                      const FinderOptions& options = {});

// Reading order of outlines by their centres: rows top to bottom (an outline
// whose centre lies within the row's first outline's height joins that row),
// left to right within a row. Returns the indices in that order.
std::vector<size_t> ReadingOrder(const std::vector<Quad>& outlines);

}  // namespace PageAnalysis
