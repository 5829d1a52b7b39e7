// Synthetic album scans holding several prints: 2 to 8 prints of mixed
// sizes laid out on the bed with gaps from a few pixels to centimetres,
// turned mostly a little and sometimes far, with the hard page effects of
// single-print pages (white borders, shadow bands between neighbours, dark
// and faded pictures, bed strips, dust and hairs, grey and uneven lids), an
// overlapping pair, and blank pages. Each print is drawn by the hard page
// generator; the page is deterministic from its recipe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "synth/hard_pages.h"

namespace Synth {

enum class MultiKind : int {
  kGrid = 0,     // plain prints, gaps of centimetres
  kTightGap,     // gaps of 3 to 10 px
  kShadowGap,    // a lid shadow band in each narrow gap
  kWhiteBorder,  // white-bordered prints side by side
  kTones,        // dark and faded prints
  kTurned,       // prints turned by up to 45 degrees
  kSizes,        // wallet and square prints mixed
  kBedStrip,     // a dark strip of the bed along a page edge
  kDust,         // dust specks and hairs on the bed
  kLid,          // a grey or uneven lid
  kOverlap,      // two prints lying over each other, among others
  kBlank,        // no print at all
  kCount
};

std::string_view MultiKindName(MultiKind kind);
std::optional<MultiKind> MultiKindFromName(std::string_view name);

using Outline = std::array<std::array<double, 2>, 4>;

struct TruePrint {
  Outline paper{};           // the paper's edge, clockwise from the top-left
  Outline picture{};         // inside a white margin (the paper without one)
  bool overlapping = false;  // this entry stands for prints lying over each other
};

struct MultiPrintRecipe {
  MultiKind kind = MultiKind::kGrid;
  uint32_t seed = 1;
  HardPageRecipe bed;                  // the bare bed: lid, strip, noise (hasPhoto false)
  std::vector<HardPageRecipe> prints;  // one hard page per print; its bed like `bed`
  std::vector<int> overlapGroup;  // per print: -1, or the group of prints lying over each other
  int dustSpecks = 0;
  int hairs = 0;
};

struct MultiPrintPage {
  MultiPrintRecipe recipe;
  Page page;
  std::vector<TruePrint> prints;  // overlapping prints as one entry
};

// A page of the given kind, its layout and prints drawn from the seed.
MultiPrintRecipe MakeMultiPrintRecipe(MultiKind kind, uint32_t seed, int width = 2340,
                                      int height = 1654);

MultiPrintPage GenerateMultiPrintPage(const MultiPrintRecipe& recipe);

// count recipes cycling through every kind.
std::vector<MultiPrintRecipe> MultiPrintSet(int count, uint32_t seed);

}  // namespace Synth
