// CSystemError and CDebugError.
#include "module/core/system_error.h"

#include "module/platform/platform.h"

namespace Vireo {

void CSystemError::DescribeReason(CText& reason) const {
  // Number 0 gets a fixed key string instead of asking the platform for a text.
  if (number_ == 0) {
    reason = "$$$/Vireo/SystemError/Win/Unknown=An unknown operating system error has occurred.";
    return;
  }
  reason = CText::FromUtf8(Platform::SystemMessageText(number_));
}

// An empty message falls back to a plain text, not a key string, so resolution leaves it as it is.
void CDebugError::DescribeTask(CText& task) const {
  task = message_.empty() ? CText("An unknown debugging error was generated.")
                          : CText::FromUtf8(message_);
}

void CDebugError::DescribeReason(CText& reason) const {
  if (file_.empty()) {
    reason = "File not specified.";
    return;
  }
  reason = CText::FromUtf8("File " + file_ + ", Line " + std::to_string(line_) + ".");
}

}  // namespace Vireo
