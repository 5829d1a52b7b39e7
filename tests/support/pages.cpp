// Page recipes.
#include "tests/support/pages.h"

namespace AnalysisTest {
namespace {

// Sets only the fields it is given; the rest keep PageRecipe's defaults.
Synth::PageRecipe Recipe(int width, int height, bool color, bool alpha, uint8_t pageAlpha,
                         bool lidShadow, Synth::PhotoRecipe photo, uint32_t seed) {
  Synth::PageRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.color = color;
  recipe.alpha = alpha;
  recipe.pageAlpha = pageAlpha;
  recipe.lidShadow = lidShadow;
  recipe.photo = photo;
  recipe.seed = seed;
  return recipe;
}

}  // namespace

// Each page has a name, its recipe and the filter case it runs under; only the transparency page
// uses case 5.
std::vector<GoldenPage> GoldenPages() {
  return {
      {"RGB, 11.5 degrees",
       Recipe(600, 450, true, false, 255, false, {310, 215, 270, 190, 11.5}, 101), 1},
      {"gray, lid shadow, -23 degrees",
       Recipe(640, 480, false, false, 255, true, {300, 250, 300, 200, -23.0}, 102), 1},
      {"RGB with transparency, filter case 5, 4.5 degrees",
       Recipe(500, 400, true, true, 60, false, {260, 190, 230, 160, 4.5}, 103), 5},
      {"gray, upright", Recipe(560, 420, false, false, 255, false, {280, 200, 250, 180, 0.0}, 104),
       1},
  };
}

// The photo fields come from the page size, so 800 x 600 gives 400, 300, 440, 300 and the angle.
Synth::PageRecipe PhotoPage(int width, int height, double angle, uint32_t seed) {
  Synth::PageRecipe recipe = BlankPage(width, height, seed);
  recipe.photo = Synth::PhotoRecipe{width * 0.5, height * 0.5, width * 0.55, height * 0.5, angle};
  return recipe;
}

// Only size and seed are set; with no photo set, the page keeps PageRecipe's defaults.
Synth::PageRecipe BlankPage(int width, int height, uint32_t seed) {
  Synth::PageRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.seed = seed;
  return recipe;
}

}  // namespace AnalysisTest
