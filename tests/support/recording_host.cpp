// RecordingHost.
#include "tests/support/recording_host.h"

#include <sstream>

namespace AnalysisTest {

// Counts every call, including those after cancelling starts. With cancelAt_ 3, calls one and two
// log "abort" and return false, and call three and every later one log "abort: cancel" and return
// true. A cancelAt_ of 0 or below never cancels.
bool RecordingHost::TestAbort() {
  ++aborts_;
  const bool cancel = cancelAt_ > 0 && aborts_ >= cancelAt_;
  calls_.push_back(cancel ? "abort: cancel" : "abort");
  return cancel;
}

void RecordingHost::ReportProgress(int32_t done, int32_t total) {
  ++progress_;
  calls_.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
}

void RecordingHost::SetResultCode(int16_t code) {
  calls_.push_back("code " + std::to_string(code));
}

// Each corner is logged as a "(v,h)" pair. The write is also kept with empty false, so both
// Calls() and Records() see it.
void RecordingHost::WriteFringeRecord(const Project::CornerQuad& corners, int16_t confidence) {
  std::ostringstream line;
  line << "record";
  for (const Project::Point& p : corners.corner) line << " (" << p.v << "," << p.h << ")";
  line << " confidence " << confidence;
  calls_.push_back(line.str());
  records_.push_back({false, corners, confidence});
}

void RecordingHost::WriteEmptyFringeRecord() {
  calls_.push_back("failure record");
  records_.push_back({true, {}, 0});
}

// Walks to the length of the longer log and pads the shorter one with "(none)". A log that only
// stops early therefore still differs at its first missing call.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string left = i < a.size() ? a[i] : "(none)";
    const std::string right = i < b.size() ? b[i] : "(none)";
    if (left != right) {
      return "call " + std::to_string(i) + ": module '" + left + "', literal '" + right + "'";
    }
  }
  return "";
}

}  // namespace AnalysisTest
