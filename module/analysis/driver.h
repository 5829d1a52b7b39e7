// The analysis driver: runs every stage over the frame in a fixed order,
// reports progress, leaves the answer in the result and stores the record.
#pragma once

#include <cstdint>

#include "module/analysis/frame.h"
#include "module/analysis/records.h"
#include "module/analysis/stage_set.h"
#include "module/analysis/types.h"

namespace Project {

// The parameter block of a W x H frame: minCount = trunc(0.15 x min(W, H)).
AnalysisParams MakeAnalysisParams(int16_t width, int16_t height);

// One run over the frame the host delivered. Exceptions from the record
// writers pass through after everything the run holds is released.
void RunAnalysis(const FrameView& frame, AnalysisHost& host, AnalysisResult& result);

// The same run through the given stage implementations.
void RunAnalysisWith(const StageSet& stages, const FrameView& frame, AnalysisHost& host,
                     AnalysisResult& result);

}  // namespace Project
