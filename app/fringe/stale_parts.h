// Temporary files of an output folder. Each file is written as
// ".NAME.fringe-HOST-PID-N.part" and renamed when whole; a run that was killed
// outright leaves its temporary file behind, and the next run into the same
// folder removes it. Files of a process still alive on this host, and of
// other hosts sharing the folder, are left alone.
#pragma once

#include <string>

namespace Tool {

// The suffix that marks a temporary file of this process; serial tells the
// files of one process apart.
std::string TempTag(const std::string& serial);

// Removes the temporary files left below folder by processes of this host
// that have ended. Returns how many were removed.
size_t RemoveStaleParts(const std::string& folder);

}  // namespace Tool
