// The tool's one link to the module: a loaded module file, driven through the
// stand-in host, turning a decoded page into the module's published answer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/fringe/page_result.h"
#include "app/pages/page_loader.h"
#include "pageanalysis/refine.h"

namespace Standin {
class Module;
struct PageView;
}  // namespace Standin

namespace Tool {

class PhotoDetector {
 public:
  // Throws PageError(Internal) naming the module file when it cannot be loaded.
  explicit PhotoDetector(const std::string& modulePath);
  ~PhotoDetector();
  PhotoDetector(const PhotoDetector&) = delete;
  PhotoDetector& operator=(const PhotoDetector&) = delete;

  // Runs the module on the page (or on a copy no larger than maxSide when the
  // page is larger and maxSide is set); corners come back in page pixels.
  PageModuleAnswer Detect(const DecodedPage& page, int32_t maxSide);
  // Whether Detect runs on a downscaled copy of the page.
  static bool Downscales(const DecodedPage& page, int32_t maxSide);

  // Runs the module on pixels in memory (a page or a prepared copy of it),
  // within a filter rectangle (top, left, bottom, right) when one is given;
  // the answer as refinement reads it, corners in the view's pixels.
  PageAnalysis::ModuleAnswer DetectPixels(const Standin::PageView& view,
                                          const std::optional<std::array<int32_t, 4>>& filterRect);

 private:
  std::unique_ptr<Standin::Module> module_;
};

// The module path used when none is given: Fringe.9zf next to the program.
std::string DefaultModulePath();

}  // namespace Tool
