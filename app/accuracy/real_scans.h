// Real scans with hand-measured outlines: one truth file (a list of scans,
// each with its prints' paper outlines and, for white-bordered prints, the
// picture inside the border) beside the scan files it names. Each print is
// scored on its own; on a page with several prints the module and refinement
// see only a filter rectangle around that print, so one page gives several
// single-print measurements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/accuracy/evaluation.h"
#include "app/accuracy/run.h"
#include "pageanalysis/detector.h"
#include "pageanalysis/pipeline.h"

namespace Accuracy {

struct RealPrint {
  std::string name;  // file stem, then #n on a page with several prints
  Truth truth;       // continuous coordinates, as generated truths; with the picture
  std::optional<PageAnalysis::FilterRect> rect;  // set on pages with several prints
};

struct RealScan {
  std::string path;
  std::vector<RealPrint> prints;
};

// Reads the truth file; scan paths are resolved beside it. Throws
// std::runtime_error naming the file and what is wrong with it.
std::vector<RealScan> ReadRealScans(const std::string& truthPath);

// The filter rectangle around a print's outline, a margin wider all round,
// clipped to the page.
PageAnalysis::FilterRect RectAround(const PageAnalysis::Quad& outline, int width, int height);

// Loads each scan once and scores every print on it; the options' inspect
// call is made for the print named `inspect` only.
std::vector<PageOutcome> RunRealScans(PageAnalysis::Detector& detector,
                                      const std::vector<RealScan>& scans,
                                      const PageAnalysis::PipelineOptions& options,
                                      const std::string& inspect = {});

// One row per print: worst corner of the module's and the refined outline,
// the picture edge where the truth has one, and how refinement decided.
std::string RealScanTable(const std::vector<PageOutcome>& outcomes);

}  // namespace Accuracy
