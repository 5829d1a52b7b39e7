// TakeProgressStep and CancelRequested.
#include "module/analysis/host_calls.h"

namespace Project {

// The count rises before the call, so the first report already shows one step done.
void TakeProgressStep(ProgressCounter& progress, AnalysisHost& host) {
  ++progress.done;
  host.ReportProgress(progress.done, progress.total);
}

// The result code is written only on a cancel; otherwise it is left as it was.
bool CancelRequested(AnalysisHost& host) {
  if (!host.TestAbort()) return false;
  host.SetResultCode(kUserCanceled);
  return true;
}

}  // namespace Project
