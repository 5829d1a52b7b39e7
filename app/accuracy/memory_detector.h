// The module's analysis run in memory on a copy of the page, as the filter
// runs it on the host's buffers: the same answer, without loading the module.
#pragma once

#include "pageanalysis/detector.h"

namespace Accuracy {

class MemoryDetector : public PageAnalysis::Detector {
 public:
  PageAnalysis::ModuleAnswer Detect(const PageAnalysis::PageImage& page,
                                    const std::optional<PageAnalysis::FilterRect>& rect) override;
};

}  // namespace Accuracy
