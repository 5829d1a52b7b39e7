// One accuracy run: every page through detection, preparation and
// refinement, each answer scored against the page's truth.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/accuracy/evaluation.h"
#include "app/accuracy/page_cases.h"
#include "pageanalysis/pipeline.h"

namespace Accuracy {

struct PageOutcome {
  std::string name;
  std::string kind;
  Score raw;      // the module's answer on the page as it is
  Score refined;  // after preparation and refinement
  Answer rawAnswer, refinedAnswer;
  std::string status;                // refinement status
  std::array<std::string, 4> sides;  // each side's status and what decided it
  std::vector<std::string> preparations;
  bool bordered = false;               // the truth has a picture inside a white border
  bool margin = false;                 // refinement found a white margin
  std::optional<double> pictureError;  // worst picture corner, where the truth has a picture
  double detectMs = 0.0, prepareMs = 0.0, refineMs = 0.0;
};

// The module's answer (pixel indices) and the refined outline (pixel centres
// at integers) in the truth's continuous coordinates.
Answer RawAnswerOf(const PageAnalysis::ModuleAnswer& answer);
Answer RefinedAnswerOf(const PageAnalysis::Refinement& refined);

// One page, or the part of it inside `rect` (then the module runs on that
// filter rectangle and refinement reads only inside it, without preparation,
// which looks at the whole page).
PageOutcome RunPage(PageAnalysis::Detector& detector, const PageAnalysis::PageImage& page,
                    const Truth& truth, const std::optional<PageAnalysis::FilterRect>& rect,
                    const PageAnalysis::PipelineOptions& options);

PageOutcome RunCase(PageAnalysis::Detector& detector, const PageCase& c,
                    const PageAnalysis::PipelineOptions& options);

}  // namespace Accuracy
