// Page recipes for the tests: the fixed synthetic pages whose results are
// pinned bit for bit, and photo and blank pages of any size.
#pragma once

#include <cstdint>
#include <vector>

#include "synth/page_generator.h"

namespace AnalysisTest {

struct GoldenPage {
  const char* name;
  Synth::PageRecipe recipe;
  int16_t filterCase;
};

std::vector<GoldenPage> GoldenPages();

// An RGB page with a photo well inside it, turned by `angle`.
Synth::PageRecipe PhotoPage(int width, int height, double angle, uint32_t seed = 1);
// The same without a photo.
Synth::PageRecipe BlankPage(int width, int height, uint32_t seed = 1);

}  // namespace AnalysisTest
