// CError and CAbort.
#include "module/core/error.h"

namespace Vireo {

CError::CError(const CText& task, const CText& reason, bool silent, bool alert)
    : task_(task), reason_(reason), silent_(silent), alert_(alert) {}

// Delegates to the CText form.
CError::CError(const char* task, const char* reason, bool silent, bool alert)
    : CError(CText(task), CText(reason), silent, alert) {}

// Sets the flags only; task and reason stay default-constructed.
CError::CError(bool silent, bool alert) : silent_(silent), alert_(alert) {}

// Reads through GetTask and GetReason, so the other exception's overrides supply the texts.
CError::CError(const CException& other) : silent_(other.IsSilent()), alert_(other.ShowsAlert()) {
  other.GetTask(task_);
  other.GetReason(reason_);
}

// Keeps the given task; the reason and flags come from the other exception.
CError::CError(const CText& task, const CException& other)
    : task_(task), silent_(other.IsSilent()), alert_(other.ShowsAlert()) {
  other.GetReason(reason_);
}

// Default texts and flags: not silent, alert shown.
CError::CError(const std::exception& /*other*/) {}

CError CError::WithReason(const CText& reason, bool silent, bool alert) {
  return CError(CText(), reason, silent, alert);
}

// Always not silent, with an alert.
CError CError::WithTask(const CText& task) {
  return CError(task, CText(), false, true);
}

// CAbort's texts are fixed, whatever its flags.
void CAbort::DescribeTask(CText& task) const {
  task = "$$$/Vireo/Abort/Task=The operation was not completed.";
}

void CAbort::DescribeReason(CText& reason) const {
  reason = "$$$/Vireo/Abort/Error=The operation has been canceled.";
}

}  // namespace Vireo
