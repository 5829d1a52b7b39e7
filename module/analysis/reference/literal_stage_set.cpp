// The literal stage set.
#include "module/analysis/reference/literal_stages.h"

namespace Project::Reference {

// Built once as a constant table, with fields in StageSet order from profiles to box fit.
const StageSet& LiteralStages() {
  static constexpr StageSet kStages{ComputeProfiles, BuildEdgeMap, FindEdgePoints, EstimateAngle,
                                    FitBox};
  return kStages;
}

}  // namespace Project::Reference
