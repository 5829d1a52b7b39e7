// Every page of a multi-page file (TIFF, PDF, GIF, WebP, HEIF) is a page of
// the batch, its outputs named NAME.p1, NAME.p2, ...; and "-" among the
// inputs reads standard input.
#pragma once

#include <string>
#include <vector>

#include "app/fringe/input_walk.h"

namespace Tool {

// One entry per page of each multi-page file, in page order; other entries
// as they were. Pages are counted in a helper process; a file whose pages
// cannot be counted stays one entry, to fail with its reason when it is read.
// timeoutSeconds: how long counting one file may take (0: no limit).
std::vector<InputEntry> ExpandPages(const std::vector<InputEntry>& entries, int timeoutSeconds);

// Standard input, copied to a temporary file that libvips and the workers
// can open by name. The file is unlinked at once and read through this
// process's descriptor (/proc/PID/fd/N), so no run, however it ends, leaves
// it behind. Entries named "-" are pointed at the copy; outputs are named
// "stdin".
class StdinInput {
 public:
  // Throws PageError(BadInput) when standard input cannot be read or copied.
  explicit StdinInput(std::vector<InputEntry>& entries);
  ~StdinInput();
  StdinInput(const StdinInput&) = delete;
  StdinInput& operator=(const StdinInput&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace Tool
