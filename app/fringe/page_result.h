// The outcome of one page: what the module answered, what was written, how
// long each stage took, or why the page failed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/fringe/exit_codes.h"
#include "app/fringe/page_photos.h"
#include "app/fringe/refined_answer.h"
#include "app/pages/page_error.h"

namespace Tool {

// A corner in the file's stored pixel coordinates: x is the column, y the row.
struct Corner {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Corner&) const = default;
};

// The module's answer for the whole page as the tool reports it: as published
// in its record and descriptor, with the corners scaled back into the file's
// pixels when detection ran on a downscaled copy. Refinement reads it as a
// PageAnalysis::ModuleAnswer (app/fringe/module_answers.h converts).
struct PageModuleAnswer {
  bool found = false;
  std::array<Corner, 4> corners{};  // top-left, top-right, bottom-right, bottom-left
  double angle = 0.0;               // degrees, as the module published it
  int32_t confidence = 0;
  double detectScale = 1.0;  // size of the detected copy relative to the page
  bool operator==(const PageModuleAnswer&) const = default;
};

// The outline that drawing and cropping follow: the module's answer as it
// stands, or a refined one when a step between detection and output supplies it.
struct PhotoOutline {
  std::array<Corner, 4> corners{};  // top-left, top-right, bottom-right, bottom-left
  double angle = 0.0;               // degrees
};

inline PhotoOutline OutlineOf(const PageModuleAnswer& answer) {
  return {answer.corners, answer.angle};
}

struct PageTimes {
  double decodeMs = 0.0;
  double detectMs = 0.0;
  double writeMs = 0.0;
};

enum class PageStatus { kFound, kNotFound, kError };

struct PageResult {
  std::string file;  // the input as the user named it
  int page = 0;      // 1-based page of a multi-page file; 0: a file of one page
  PageStatus status = PageStatus::kError;
  ErrorKind errorKind = ErrorKind::kInternal;
  std::string error;  // why the page failed; empty otherwise
  int32_t width = 0;
  int32_t height = 0;
  bool gray = false;        // detected as a grayscale document rather than RGB
  bool alpha = false;       // the alpha channel went to the module as transparency
  std::string format;       // the loader that read the file, e.g. "jpeg"
  PageModuleAnswer answer;  // exactly as the module published it
  RefinedAnswer refined;    // the outline found again in the page, unless --raw
  std::string outlinePath;  // written outline picture, empty if none
  std::string photoPath;    // written straightened photo, empty if none
  PageTimes times;
  // Every print on the page, in reading order.
  std::vector<PagePhoto> photos;
};

// The exit code that one page's outcome asks for.
inline int ExitCodeOf(const PageResult& r) {
  switch (r.status) {
    case PageStatus::kFound:
      return kExitOk;
    case PageStatus::kNotFound:
      return kExitNoPhoto;
    case PageStatus::kError:
      return ExitCodeFor(r.errorKind);
  }
  return kExitInternal;
}

inline PageResult ErrorResult(const std::string& file, ErrorKind kind, const std::string& why) {
  PageResult r;
  r.file = file;
  r.status = PageStatus::kError;
  r.errorKind = kind;
  r.error = why;
  return r;
}

}  // namespace Tool
