// Pages holding several prints, with every print's true outline: generated
// multi-print pages, or real scans listed in a truth.json of measured outlines.
#pragma once

#include <string>
#include <vector>

#include "app/accuracy/page_io.h"
#include "pageanalysis/geometry.h"
#include "synth/multi_print_page.h"

namespace Accuracy {

// In continuous coordinates: pixel (x, y) covers [x, x + 1) x [y, y + 1).
struct PrintTruth {
  PageAnalysis::Quad corners{};
  bool overlapping = false;  // prints lying over each other, expected as one
};

struct MultiCase {
  std::string name;
  std::string kind;
  PageBuffer page;
  std::vector<PrintTruth> prints;
};

MultiCase GeneratedMultiCase(const Synth::MultiPrintRecipe& recipe);

// Every scan of DIR/truth.json ("scans": [{"file", "prints": [{"outline"}]}],
// corners with pixel centres at whole numbers). The kind is the file name up
// to its first underscore. Throws std::runtime_error naming the file.
std::vector<std::string> RealScanNames(const std::string& folder);
MultiCase RealScanCase(const std::string& folder, const std::string& file);

}  // namespace Accuracy
