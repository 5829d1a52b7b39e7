// Checking a save request from the page before anything is written: which
// page, and every print's corners, edge and turn within bounds.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "app/review/results_file.h"

namespace Tool {

// How far a corner may lie outside the page, in pixels: a print cut off by
// the page's edge still has its corner a little beyond it.
inline constexpr double kCornerSlackPx = 50.0;
// More prints than this on one scanner bed is a malformed request.
inline constexpr size_t kMaxPrintsPerPage = 64;

struct SaveRequest {
  size_t page = 0;
  std::vector<ReviewPhoto> photos;
};

// The request, or why it is refused (one sentence for the person at the page).
std::variant<SaveRequest, std::string> ParseSaveRequest(const std::string& body,
                                                        const std::vector<ReviewPage>& pages);

}  // namespace Tool
