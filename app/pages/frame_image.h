// An image computed into memory the page owns, taken in huge pages where the
// system lends them: a 600 dpi page decoded into ordinary pages spends about
// as long taking its memory a page at a time as decoding.
#pragma once

#include <vips/vips8>

namespace Tool {

// `image` computed into memory tied to the returned image, freed when the
// last reference to it goes. Throws vips::VError as libvips does, also when
// the memory cannot be had.
vips::VImage InFrameMemory(const vips::VImage& image);

}  // namespace Tool
