// The photo cut out of the page and turned upright.
#pragma once

#include <vips/vips8>

#include "app/fringe/photo_geometry.h"
#include "app/pages/page_loader.h"

namespace Tool {

// The frame's area of the page, turned upright with bicubic interpolation;
// what falls outside the page is white (and transparent when the page has
// alpha). Computed as it is written.
vips::VImage StraightenedPhoto(const DecodedPage& page, const PhotoFrame& frame);

// The same from the page at the depth of its file: 16-bit samples for a
// 16-bit scan (read from the file again; detection keeps only the 8-bit
// frame in memory), for formats that hold them.
vips::VImage StraightenedDeepPhoto(const DecodedPage& page, const PhotoFrame& frame);

}  // namespace Tool
