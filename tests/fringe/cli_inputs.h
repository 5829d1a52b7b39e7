// The input files of a command-line case, each described by a short entry
// "path=kind" and made in the case's folder before fringe runs.
#pragma once

#include <array>
#include <map>
#include <string>

#include "tests/support/test_environment.h"

namespace FringeTest {

using Corners = std::array<std::array<double, 2>, 4>;

// Makes the file `path` of the entry "path=kind" under folder. Kinds:
//   LAYOUT [ANGLE] [WxH] [blank]  a generated page (layouts as LayoutName:
//                                 rgb, gray, palette, cmyk, rgb16, gray16,
//                                 rgba, graya; 800x600 and 8 degrees unless
//                                 given), written in the format of its extension
//   cut LAYOUT ...                the first half of such a page's file
//   sample                        the sample scan under samples/
//   copy:OTHER                    the bytes of input OTHER
//   text:TEXT                     TEXT itself ("text:" an empty file)
//   noise                         20000 pseudo-random bytes
//   link:TARGET, dirlink:TARGET   symbolic links; dir an empty folder
//   bomb                          a PNG whose header promises 200000 x 200000
//   wide                          a 40000 x 40 page with a dark block
//   album                         three photo pages in one TIFF
//   pdf                           a PDF of two US-letter pages with photos
//   grid SEED, gridblank SEED     generated pages of several prints or none
//   hard KIND SEED WxH            a page of the hard set (synth/hard_pages.h)
//   tagged                        a photo page as JPEG with an sRGB profile
//   program, module               copies of the fringe program and its module
// The true corners of generated single photos go to truth[path].
void MakeInput(const ScratchFolder& folder, const std::string& entry,
               std::map<std::string, Corners>& truth);

}  // namespace FringeTest
