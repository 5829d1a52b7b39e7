// Scoring pages with several prints: each reported print matched to the
// true print under its centre, corner errors over the matched prints, the
// count of prints per page, and the Markdown tables of a run.
#pragma once

#include <string>
#include <vector>

#include "app/accuracy/multi_cases.h"
#include "pageanalysis/detector.h"
#include "pageanalysis/print_finder.h"

namespace Accuracy {

struct MultiScore {
  int reported = 0;
  int found = 0;  // true prints (not overlapping) matched with every corner within 10 px
  int extra = 0;  // reported where no true print lies, or a second time
  bool rightCount = false;
  std::vector<double> cornerErrors;  // over the matched prints
};

struct MultiOutcome {
  std::string name;
  std::string kind;
  int prints = 0;       // true prints, overlapping groups counted once
  int cleanPrints = 0;  // of them not overlapping: the ones corners are scored on
  MultiScore raw;       // the module per print
  MultiScore refined;
  double ms = 0.0;  // finding, module runs and refinement
};

MultiOutcome RunMultiCase(PageAnalysis::Detector& detector, const MultiCase& c,
                          const PageAnalysis::FinderOptions& options);

std::string MultiSummaryTable(const std::vector<MultiOutcome>& outcomes);
std::string MultiKindTable(const std::vector<MultiOutcome>& outcomes);
std::string MultiPageLine(const MultiOutcome& o);

}  // namespace Accuracy
