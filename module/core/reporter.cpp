// The reporter service.
#include "module/core/reporter.h"

#include "module/core/process.h"
#include "module/core/resolve_text.h"
#include "module/platform/platform.h"

namespace Vireo {

void ComposeReport(const CException& exception, CText& task, CText& reason) {
  exception.GetTask(task);
  exception.GetReason(reason);
  if (task.IsEmpty()) {
    // Clearing the reason after moving it into the task keeps Report from showing the same text
    // twice.
    task = reason;
    reason.Clear();
  }
  if (task.IsEmpty()) task = "$$$/Vireo/Reporter/Default=The operation could not be completed.";
}

void CReporter::Report(const CException& exception) {
  // Silent exceptions produce nothing, and those that do not ask for an alert only beep, so no
  // text is composed for either.
  if (exception.IsSilent()) return;
  if (!exception.ShowsAlert()) {
    Platform::BeepExclamation();
    return;
  }
  CText task;
  CText reason;
  ComposeReport(exception, task, reason);
  CText title = "$$$/Vireo/Reporter/Title=Error";
  // Title, task and reason are separate key strings, so each is resolved on its own before they
  // are joined into the message.
  ResolveText(title);
  ResolveText(task);
  ResolveText(reason);
  CText message = task;
  if (!reason.IsEmpty()) message += CText("\n\n") + reason;

  Platform::WindowHandle owner = nullptr;
  if (CProcess* process = CProcess::Current()) owner = process->AlertOwnerWindow();
  // Without the host's main window the alert still needs a parent in front.
  if (owner == nullptr) owner = Platform::ActiveWindow();
  Platform::ShowErrorAlert(owner, title.Utf8(), message.Utf8());
}

void CReporter::ReportDefault() {
  Report(CException());
}

}  // namespace Vireo
